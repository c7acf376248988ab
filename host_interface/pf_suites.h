/*
 * Declares the function tables a plug-in obtains from the host at run time. SPBasicSuite is the
 * starting point: AcquireSuite takes a name and version, such as those at the end, and hands out
 * an untyped pointer, which the caller casts to the matching struct and later gives back with
 * ReleaseSuite. The compiler cannot check that cast, so name, version and struct have to be
 * changed together. Slot order is the contract with the host, and void* entries hold the place of
 * functions whose signature is not spelled out here.
 */
#pragma once
// The basic suite (PF_InData::pica_basicP) and the named suites acquired through it.
// A suite is found by its exact, case-sensitive name and its version number.
#include "host_interface/pf_basic_types.h"
#include "host_interface/pf_callbacks.h"
#include "host_interface/pf_world.h"

extern "C" {

// Test the returned error before using *suite, since a host may not offer the requested version.
// The table belongs to the host, hence the const.
typedef SPErr (*SPAcquireSuiteFunc)(const char* name, A_long version, const void** suite);
// Takes the name and version and not the table pointer, so the caller has to remember both. One
// release pairs with one successful acquire.
typedef SPErr (*SPReleaseSuiteFunc)(const char* name, A_long version);
// Returns a truth value and not an error code like its neighbours: nonzero means that the strings
// match.
typedef SPBoolean (*SPIsEqualFunc)(const char* token1, const char* token2);
// The block comes from the host's allocator and has to go back through FreeBlock, not through free
// or delete.
typedef SPErr (*SPAllocateBlockFunc)(size_t size, void** block);
typedef SPErr (*SPFreeBlockFunc)(void* block);
// The block may move, so on success continue with *new_block and treat the old pointer as dead.
typedef SPErr (*SPReallocateBlockFunc)(void* block, size_t new_size, void** new_block);
typedef SPErr (*SPUndefinedFunc)(void);

// Seven function pointers, 7 * 8 = 56 bytes. The functions take no context argument, so they are
// called straight through the table pointer.
struct SPBasicSuite {
  SPAcquireSuiteFunc AcquireSuite;
  SPReleaseSuiteFunc ReleaseSuite;
  SPIsEqualFunc IsEqual;
  SPAllocateBlockFunc AllocateBlock;
  SPFreeBlockFunc FreeBlock;
  SPReallocateBlockFunc ReallocateBlock;
  SPUndefinedFunc Undefined;
};
TESSELON_X64_LAYOUT(sizeof(SPBasicSuite) == 56 && alignof(SPBasicSuite) == 8);
TESSELON_X64_LAYOUT(offsetof(SPBasicSuite, AcquireSuite) == 0 && offsetof(SPBasicSuite, ReleaseSuite) == 8);
TESSELON_X64_LAYOUT(offsetof(SPBasicSuite, IsEqual) == 16 && offsetof(SPBasicSuite, AllocateBlock) == 24);
TESSELON_X64_LAYOUT(offsetof(SPBasicSuite, FreeBlock) == 32 && offsetof(SPBasicSuite, ReallocateBlock) == 40);
TESSELON_X64_LAYOUT(offsetof(SPBasicSuite, Undefined) == 48);

// Sampling suites: nearest neighbour, subpixel (bilinear) and area sampling.
struct PF_Sampling8Suite1 {
  // The three slots have the same function type, so exchanging two of them would still compile and
  // merely change the sampling quality; the offsets 0, 8 and 16 below are what tells them apart.
  PF_SamplePixel8Func nn_sample;
  PF_SamplePixel8Func subpixel_sample;
  PF_SamplePixel8Func area_sample;
};
// There is one table per pixel depth because a sample function writes a pixel of its own depth.
// The caller picks the table from the depth of the world it reads, 16 bits per channel here.
struct PF_Sampling16Suite1 {
  PF_SamplePixel16Func nn_sample16;
  PF_SamplePixel16Func subpixel_sample16;
  PF_SamplePixel16Func area_sample16;
};
// The same three methods in the same order, for 32-bit float channels.
struct PF_SamplingFloatSuite1 {
  PF_SamplePixelFloatFunc nn_sample_float;
  PF_SamplePixelFloatFunc subpixel_sample_float;
  PF_SamplePixelFloatFunc area_sample_float;
};
TESSELON_X64_LAYOUT(sizeof(PF_Sampling8Suite1) == 24 && alignof(PF_Sampling8Suite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Sampling8Suite1, nn_sample) == 0 && offsetof(PF_Sampling8Suite1, subpixel_sample) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Sampling8Suite1, area_sample) == 16);
TESSELON_X64_LAYOUT(sizeof(PF_Sampling16Suite1) == 24 && alignof(PF_Sampling16Suite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Sampling16Suite1, nn_sample16) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_Sampling16Suite1, subpixel_sample16) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Sampling16Suite1, area_sample16) == 16);
TESSELON_X64_LAYOUT(sizeof(PF_SamplingFloatSuite1) == 24 && alignof(PF_SamplingFloatSuite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SamplingFloatSuite1, nn_sample_float) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_SamplingFloatSuite1, subpixel_sample_float) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SamplingFloatSuite1, area_sample_float) == 16);

// World suite, version 2 (version 1 under the same name is a different, two-slot table).
typedef PF_Err (*PF_WorldSuiteNewWorldFunc)(PF_ProgPtr effect_ref, A_long width, A_long height,
                                            PF_Boolean clear_pix, PF_PixelFormat pixel_format,
                                            PF_EffectWorld* world);
// Counterpart of PF_NewWorld, needed on error paths too once a world has been created, or its
// pixels leak. The PF_EffectWorld record itself belongs to the caller, who passes its address to
// both functions.
typedef PF_Err (*PF_WorldSuiteDisposeWorldFunc)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
// Asks the host for the depth. Working it out as rowbytes / width is unreliable, since rows may
// carry padding.
typedef PF_Err (*PF_GetPixelFormatFunc)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);

// Valid for version 2 alone. The two-slot table of version 1 ends at 2 * 8 = 16, exactly where
// PF_GetPixelFormat is expected, so that pointer would be read from beyond the table.
struct PF_WorldSuite2 {
  PF_WorldSuiteNewWorldFunc PF_NewWorld;
  PF_WorldSuiteDisposeWorldFunc PF_DisposeWorld;
  PF_GetPixelFormatFunc PF_GetPixelFormat;
};
TESSELON_X64_LAYOUT(sizeof(PF_WorldSuite2) == 24 && alignof(PF_WorldSuite2) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_WorldSuite2, PF_NewWorld) == 0 && offsetof(PF_WorldSuite2, PF_DisposeWorld) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_WorldSuite2, PF_GetPixelFormat) == 16);

// Iteration suites. The non-clipping origin variants are not called here.
struct PF_Iterate8Suite1 {
  // The host may run the pixel callback on several threads at once, so state shared between calls
  // has to be read-only or guarded.
  PF_Iterate8Func iterate;
  // For a source and destination whose corners do not coincide: an origin offset relates the two.
  PF_IterateOrigin8Func iterate_origin;
  // Untyped, but it has to stay: without it the two slots below would slide down by 8 bytes.
  void* iterate_lut;
  void* iterate_origin_non_clip_src;
  // Runs a function a number of times without tying it to pixels, so it is useful at any depth. Of
  // the three iteration tables just this one has it, so deep-colour code that needs it acquires
  // the 8-bit suite as well.
  PF_IterateGenericFunc iterate_generic;
};
// Without the lookup-table slot the non-clipping variant moves to 16, against 24 in the 8-bit
// table, and there is no generic slot. A pointer to one table therefore cannot stand in for the
// other.
struct PF_Iterate16Suite1 {
  PF_Iterate16Func iterate;
  PF_IterateOrigin16Func iterate_origin;
  void* iterate_origin_non_clip_src;
};
// Same slot plan as the 16-bit table, but the callbacks work on float pixels, so the two are not
// interchangeable despite equal size and offsets.
struct PF_IterateFloatSuite1 {
  PF_IterateFloatFunc iterate;
  PF_IterateOriginFloatFunc iterate_origin;
  void* iterate_origin_non_clip_src;
};
// The host also spells these two with a lower-case "i", as in their suite names.
typedef PF_Iterate16Suite1 PF_iterate16Suite1;
// An alias and not a new type, so a pointer declared with either spelling fits. The lookup depends
// on the name string, not on how the type is spelled.
typedef PF_IterateFloatSuite1 PF_iterateFloatSuite1;
TESSELON_X64_LAYOUT(sizeof(PF_Iterate8Suite1) == 40 && alignof(PF_Iterate8Suite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Iterate8Suite1, iterate) == 0 && offsetof(PF_Iterate8Suite1, iterate_origin) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Iterate8Suite1, iterate_lut) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_Iterate8Suite1, iterate_origin_non_clip_src) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_Iterate8Suite1, iterate_generic) == 32);
TESSELON_X64_LAYOUT(sizeof(PF_Iterate16Suite1) == 24 && alignof(PF_Iterate16Suite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Iterate16Suite1, iterate) == 0 && offsetof(PF_Iterate16Suite1, iterate_origin) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_Iterate16Suite1, iterate_origin_non_clip_src) == 16);
TESSELON_X64_LAYOUT(sizeof(PF_IterateFloatSuite1) == 24 && alignof(PF_IterateFloatSuite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_IterateFloatSuite1, iterate) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_IterateFloatSuite1, iterate_origin) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_IterateFloatSuite1, iterate_origin_non_clip_src) == 16);

// Suites the plug-in does not use; declared so that a stand-in host can offer them at size.
struct PF_WorldTransformSuite1 {
  void* composite_rect;
  void* blend;
  void* convolve;
  PF_CopyFunc copy;
  PF_CopyFunc copy_hq;
  void* transfer_rect;
  void* transform_world;
};
TESSELON_X64_LAYOUT(sizeof(PF_WorldTransformSuite1) == 56 && alignof(PF_WorldTransformSuite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_WorldTransformSuite1, composite_rect) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_WorldTransformSuite1, blend) == 8 && offsetof(PF_WorldTransformSuite1, convolve) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_WorldTransformSuite1, copy) == 24 && offsetof(PF_WorldTransformSuite1, copy_hq) == 32);
TESSELON_X64_LAYOUT(offsetof(PF_WorldTransformSuite1, transfer_rect) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_WorldTransformSuite1, transform_world) == 48);

// fill, fill16 and fill_float serve the three pixel depths, so the slot has to match the world
// being filled. premultiply is a single slot, whereas premultiply_color again has one per depth.
struct PF_FillMatteSuite2 {
  PF_FillFunc fill;
  PF_Fill16Func fill16;
  PF_FillFloatFunc fill_float;
  void* premultiply;
  void* premultiply_color;
  void* premultiply_color16;
  void* premultiply_color_float;
};
TESSELON_X64_LAYOUT(sizeof(PF_FillMatteSuite2) == 56 && alignof(PF_FillMatteSuite2) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_FillMatteSuite2, fill) == 0 && offsetof(PF_FillMatteSuite2, fill16) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_FillMatteSuite2, fill_float) == 16 && offsetof(PF_FillMatteSuite2, premultiply) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_FillMatteSuite2, premultiply_color) == 32);
TESSELON_X64_LAYOUT(offsetof(PF_FillMatteSuite2, premultiply_color16) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_FillMatteSuite2, premultiply_color_float) == 48);

// Pick the slot by the world's depth: a pixel has 4, 8 or 16 bytes, and stepping with the wrong
// size walks through the row at the wrong stride.
struct PF_PixelDataSuite1 {
  PF_GetPixelData8Func get_pixel_data8;
  PF_GetPixelData16Func get_pixel_data16;
  PF_GetPixelDataFloatFunc get_pixel_data_float;
};
TESSELON_X64_LAYOUT(sizeof(PF_PixelDataSuite1) == 24 && alignof(PF_PixelDataSuite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PixelDataSuite1, get_pixel_data8) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_PixelDataSuite1, get_pixel_data16) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PixelDataSuite1, get_pixel_data_float) == 16);

// Lock a handle to get at its memory and unlock it when done. Do not keep the locked pointer
// across host_resize_handle, which may move the block, nor past host_dispose_handle.
struct PF_HandleSuite1 {
  PF_HostNewHandleFunc host_new_handle;
  PF_HostLockHandleFunc host_lock_handle;
  PF_HostUnlockHandleFunc host_unlock_handle;
  PF_HostDisposeHandleFunc host_dispose_handle;
  PF_HostGetHandleSizeFunc host_get_handle_size;
  PF_HostResizeHandleFunc host_resize_handle;
};
TESSELON_X64_LAYOUT(sizeof(PF_HandleSuite1) == 48 && alignof(PF_HandleSuite1) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_HandleSuite1, host_new_handle) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_HandleSuite1, host_lock_handle) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_HandleSuite1, host_unlock_handle) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_HandleSuite1, host_dispose_handle) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_HandleSuite1, host_get_handle_size) == 32);
TESSELON_X64_LAYOUT(offsetof(PF_HandleSuite1, host_resize_handle) == 40);

// Neither slot has a signature here, so the struct gives the table its size, 2 * 8 = 16 bytes, and
// the names of its entries.
struct PF_PixelFormatSuite2 {
  void* PF_AddSupportedPixelFormat;
  void* PF_ClearSupportedPixelFormats;
};
TESSELON_X64_LAYOUT(sizeof(PF_PixelFormatSuite2) == 16 && alignof(PF_PixelFormatSuite2) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PixelFormatSuite2, PF_AddSupportedPixelFormat) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_PixelFormatSuite2, PF_ClearSupportedPixelFormats) == 8);

}  // extern "C"

// Suite names and versions, exactly as the host registers them.
inline constexpr char kSPBasicSuite[] = "SP Basic Suite";
// The basic suite is normally reached through PF_InData::pica_basicP, without a lookup; this pair
// names it for code that handles suites by name.
inline constexpr A_long kSPBasicSuiteVersion = 4;
inline constexpr char kPFSampling8Suite[] = "PF Sampling8 Suite";
inline constexpr A_long kPFSampling8SuiteVersion1 = 1;
inline constexpr char kPFSampling16Suite[] = "PF Sampling16 Suite";
inline constexpr A_long kPFSampling16SuiteVersion1 = 1;
inline constexpr char kPFSamplingFloatSuite[] = "PF SamplingFloat Suite";
inline constexpr A_long kPFSamplingFloatSuiteVersion1 = 1;
inline constexpr char kPFWorldSuite[] = "PF World Suite";
// Belongs to PF_WorldSuite2. Asking for 1 under the same name can succeed and return the shorter
// table.
inline constexpr A_long kPFWorldSuiteVersion2 = 2;
inline constexpr char kPFIterate8Suite[] = "PF Iterate8 Suite";
inline constexpr A_long kPFIterate8SuiteVersion1 = 1;
// Since the lookup compares exact text, "PF Iterate16 Suite", formed after the 8-bit name above,
// would not be found.
inline constexpr char kPFIterate16Suite[] = "PF iterate16 Suite";  // lower-case i
inline constexpr A_long kPFIterate16SuiteVersion1 = 1;
inline constexpr char kPFIterateFloatSuite[] = "PF iterateFloat Suite";  // lower-case i
inline constexpr A_long kPFIterateFloatSuiteVersion1 = 1;
inline constexpr char kPFWorldTransformSuite[] = "PF World Transform Suite";
inline constexpr A_long kPFWorldTransformSuiteVersion1 = 1;
inline constexpr char kPFFillMatteSuite[] = "PF Fill Matte Suite";
// Belongs to the seven-slot PF_FillMatteSuite2; change the two together.
inline constexpr A_long kPFFillMatteSuiteVersion2 = 2;
inline constexpr char kPFPixelDataSuite[] = "PF Pixel Data Suite";
inline constexpr A_long kPFPixelDataSuiteVersion1 = 1;
inline constexpr char kPFHandleSuite[] = "PF Handle Suite";
// Pass this constant to AcquireSuite and ReleaseSuite alike; a version taken from the digit in the
// struct's name would ask for 1.
inline constexpr A_long kPFHandleSuiteVersion1 = 2;  // the table is "Suite1", its version number 2
inline constexpr char kPFPixelFormatSuite[] = "PF Pixel Format Suite";
inline constexpr A_long kPFPixelFormatSuiteVersion2 = 2;
