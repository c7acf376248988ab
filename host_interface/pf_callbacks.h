/*
 * Declares the tables of function pointers through which the plug-in calls back into the host,
 * plus the function types their slots hold. Nothing here executes: the order and size of the
 * members are the contract, because the caller reaches a function purely by its byte offset in the
 * table. The ANSI and colour tables sit by value inside the utility table, so their sizes shift
 * every slot behind them. Work reaches the host through typed slots that return an error code, a
 * handle or a plain value, and the iteration slots call back in turn into a pixel function with
 * the caller's refcon. The layout checks after each table tie the declarations to 64-bit offsets.
 */
#pragma once
// The host's callback tables: interaction (PF_InData::inter), utilities (PF_InData::utils)
// with the embedded ANSI and colour tables. Slots that neither the plug-in nor the host
// headless host calls are untyped pointers; every table keeps the host's full size.
#include "host_interface/pf_basic_types.h"
#include "host_interface/pf_params.h"
#include "host_interface/pf_world.h"

extern "C" {

// An incomplete type is enough here, since the iteration functions only take a pointer to it.
struct PF_InData;

// Interaction callbacks.
typedef PF_Err (*PF_CheckoutParamFunc)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                                       A_long time_step, A_u_long time_scale, PF_ParamDef* param);
// Pairs with the checkout function: pass the same PF_ParamDef that the checkout filled in, once
// its contents are no longer needed. Each successful checkout needs its own checkin, also on the
// error paths after it.
typedef PF_Err (*PF_CheckinParamFunc)(PF_ProgPtr effect_ref, PF_ParamDef* param);
// The index is a position in the effect's parameter list, and def is read by the host as a
// description of the new parameter, so it must be completely filled in before the call.
typedef PF_Err (*PF_AddParamFunc)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
// A non-zero result means that rendering should stop. Return it to the host unchanged, so that a
// user's cancel is not turned into a failure.
typedef PF_Err (*PF_AbortFunc)(PF_ProgPtr effect_ref);
// Reports current out of total, for example 50 of 200 for a quarter done. As with the abort
// function, the returned code has to be examined, because it can carry a cancel.
typedef PF_Err (*PF_ProgressFunc)(PF_ProgPtr effect_ref, A_long current, A_long total);

// 22 pointer-sized slots: five typed, four untyped and 13 reserved, which gives 22 * 8 = 176
// bytes. A new member or a changed order would make calls land in the wrong host function.
struct PF_InteractCallbacks {
  PF_CheckoutParamFunc checkout_param;
  PF_CheckinParamFunc checkin_param;
  PF_AddParamFunc add_param;
  PF_AbortFunc abort;
  PF_ProgressFunc progress;
  void* register_ui;
  void* checkout_layer_audio;
  void* checkin_layer_audio;
  void* get_audio_data;
  // Two reserved runs with separate names, three slots from byte 72 and ten from byte 96. They
  // hold the table at its full size and must stay even though nothing reads them.
  void* reserved_str[3];
  void* reserved[10];
};
// Size and alignment alone would not reveal two swapped pointers, so each member has its own
// offset check as well.
TESSELON_X64_LAYOUT(sizeof(PF_InteractCallbacks) == 176 && alignof(PF_InteractCallbacks) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, checkout_param) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, checkin_param) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, add_param) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, abort) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, progress) == 32);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, register_ui) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, checkout_layer_audio) == 48);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, checkin_layer_audio) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, get_audio_data) == 64);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, reserved_str) == 72);
TESSELON_X64_LAYOUT(offsetof(PF_InteractCallbacks, reserved) == 96);

// ANSI maths and string functions. Angles are radians.
typedef A_FpLong (*PF_AnsiUnaryFunc)(A_FpLong x);
// Both arguments have the same type, so the compiler cannot catch a swapped pair: atan2 takes y
// first, pow takes the base first and fmod the dividend first.
typedef A_FpLong (*PF_AnsiBinaryFunc)(A_FpLong a, A_FpLong b);
// Takes no buffer size, so the caller must provide room for the longest possible text and its NUL.
// Variadic arguments are not converted to the format's types: an integer passed for a
// floating-point conversion is undefined behaviour.
typedef A_long (*PF_AnsiSprintfFunc)(A_char* buffer, const A_char* format, ...);
// Copies up to and including the NUL with no length limit; dst must hold the whole source string
// and must not overlap it.
typedef A_char* (*PF_AnsiStrcpyFunc)(A_char* dst, const A_char* src);

// 19 function pointers take 152 bytes. The closing 32-bit integer brings that to 156, and the
// 8-byte alignment rounds it up to 160.
struct PF_ANSICallbacks {
  PF_AnsiUnaryFunc atan;
  PF_AnsiBinaryFunc atan2;  // (y, x)
  PF_AnsiUnaryFunc ceil;
  PF_AnsiUnaryFunc cos;
  PF_AnsiUnaryFunc exp;
  PF_AnsiUnaryFunc fabs;
  PF_AnsiUnaryFunc floor;
  PF_AnsiBinaryFunc fmod;
  PF_AnsiBinaryFunc hypot;
  PF_AnsiUnaryFunc log;
  PF_AnsiUnaryFunc log10;
  PF_AnsiBinaryFunc pow;
  PF_AnsiUnaryFunc sin;
  PF_AnsiUnaryFunc sqrt;
  PF_AnsiUnaryFunc tan;
  PF_AnsiSprintfFunc sprintf;
  PF_AnsiStrcpyFunc strcpy;
  PF_AnsiUnaryFunc asin;
  PF_AnsiUnaryFunc acos;
  // Declaring this as a pointer would leave the size unchanged but give the slot the wrong
  // meaning, as only its first four bytes carry the value.
  A_long ansi_procs;  // not a function: one integer, then padding
};
// The 160 bytes matter outside this table too: they decide where the colour table begins in
// PF_UtilCallbacks.
TESSELON_X64_LAYOUT(sizeof(PF_ANSICallbacks) == 160 && alignof(PF_ANSICallbacks) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, atan) == 0 && offsetof(PF_ANSICallbacks, atan2) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, ceil) == 16 && offsetof(PF_ANSICallbacks, cos) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, exp) == 32 && offsetof(PF_ANSICallbacks, fabs) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, floor) == 48 && offsetof(PF_ANSICallbacks, fmod) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, hypot) == 64 && offsetof(PF_ANSICallbacks, log) == 72);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, log10) == 80 && offsetof(PF_ANSICallbacks, pow) == 88);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, sin) == 96 && offsetof(PF_ANSICallbacks, sqrt) == 104);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, tan) == 112 && offsetof(PF_ANSICallbacks, sprintf) == 120);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, strcpy) == 128 && offsetof(PF_ANSICallbacks, asin) == 136);
TESSELON_X64_LAYOUT(offsetof(PF_ANSICallbacks, acos) == 144 && offsetof(PF_ANSICallbacks, ansi_procs) == 152);

// Colour-space conversions; not used by the plug-in.
struct PF_ColorCallbacks {
  // Eight untyped pointers, 64 bytes in all. Calling one would first need a function type with the
  // host's exact signature.
  void* RGBtoHLS;
  void* HLStoRGB;
  void* RGBtoYIQ;
  void* YIQtoRGB;
  void* Luminance;
  void* Hue;
  void* Lightness;
  void* Saturation;
};
TESSELON_X64_LAYOUT(sizeof(PF_ColorCallbacks) == 64 && alignof(PF_ColorCallbacks) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ColorCallbacks, RGBtoHLS) == 0 && offsetof(PF_ColorCallbacks, HLStoRGB) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_ColorCallbacks, RGBtoYIQ) == 16 && offsetof(PF_ColorCallbacks, YIQtoRGB) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_ColorCallbacks, Luminance) == 32 && offsetof(PF_ColorCallbacks, Hue) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_ColorCallbacks, Lightness) == 48 && offsetof(PF_ColorCallbacks, Saturation) == 56);

// Sampling: x and y are 16.16 positions; the sample overwrites *dst.
typedef PF_Err (*PF_SamplingFunc)(PF_ProgPtr effect_ref, PF_Quality quality, PF_ModeFlags mode_flags,
                                  PF_SampPB* params);
// A 16.16 value holds the position times 65536, so x = 2.5 is passed as 163840. Passing a plain
// pixel index such as 2 would mean a position just right of zero.
typedef PF_Err (*PF_SamplePixel8Func)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                                      PF_Pixel* dst);
// Differs from the 8-bit type only in the pixel that dst points to. The world being sampled has to
// be of this depth, since the function type alone does not describe the source pixels.
typedef PF_Err (*PF_SamplePixel16Func)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                                       PF_Pixel16* dst);
// None of the tables below has a slot of this type, or of the other float types in this file. A
// float sampler therefore has to be obtained by another route than PF_InData::utils.
typedef PF_Err (*PF_SamplePixelFloatFunc)(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y,
                                          const PF_SampPB* params, PF_PixelFloat* dst);

// Copy and fill. A null rectangle means the whole world.
typedef PF_Err (*PF_CopyFunc)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_rect,
                              PF_Rect* dst_rect);
// Here the target world comes last, after the colour and the rectangle, whereas the copy function
// takes its worlds first.
typedef PF_Err (*PF_FillFunc)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
                              PF_EffectWorld* world);
// The colour must be given in 16-bit channel units, where full intensity is PF_MAX_CHAN16 and not
// 255.
typedef PF_Err (*PF_Fill16Func)(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect,
                                PF_EffectWorld* world);
typedef PF_Err (*PF_FillFloatFunc)(PF_ProgPtr effect_ref, const PF_PixelFloat* color, const PF_Rect* dst_rect,
                                   PF_EffectWorld* world);

// Pixel iteration: the pixel function is called once for every pixel of the area (null = all),
// possibly on several threads at once.
typedef PF_Err (*PF_IteratePixel8Func)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);
// The refcon is the sole channel for the caller's own state and is shared by all calls. Since they
// may overlap in time, treat it as read-only or synchronise writes to it; the out pixel is the
// place for the result.
typedef PF_Err (*PF_IteratePixel16Func)(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out);
typedef PF_Err (*PF_IteratePixelFloatFunc)(void* refcon, A_long x, A_long y, PF_PixelFloat* in,
                                           PF_PixelFloat* out);
// Takes the whole PF_InData instead of the effect_ref used elsewhere. The progress pair gives the
// range that this pass covers within a longer job: a first of two equal passes could use 0 and 50,
// the second 50 and 100.
typedef PF_Err (*PF_Iterate8Func)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                  PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                                  PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
// The pixel function must match the depth: casting an 8-bit one to this type would make it step
// through 16-bit pixels as if they were 8-bit.
typedef PF_Err (*PF_Iterate16Func)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                   PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                                   PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
typedef PF_Err (*PF_IterateFloatFunc)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                      PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                                      PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst);
// Adds an origin between area and refcon, which offsets the source against the destination. The
// extra argument makes this type incompatible with the plain iterate type.
typedef PF_Err (*PF_IterateOrigin8Func)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                        PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                                        void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
typedef PF_Err (*PF_IterateOrigin16Func)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                         PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                                         void* refcon, PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
typedef PF_Err (*PF_IterateOriginFloatFunc)(PF_InData* in_data, A_long progress_base, A_long progress_final,
                                            PF_EffectWorld* src, const PF_Rect* area, const PF_Point* origin,
                                            void* refcon, PF_IteratePixelFloatFunc pix_fn,
                                            PF_EffectWorld* dst);
// iterations -1 = once per processor.
typedef PF_Err (*PF_IterateGenericRefconFunc)(void* refcon, A_long thread_index, A_long i, A_long iterations);
// Runs fn for i from 0 to iterations - 1, with no pixels involved; with 4 iterations i is 0, 1, 2
// and 3. Calls may run in parallel, so scratch memory should be chosen by thread_index, and the
// work split by i and the iterations argument that fn receives. That argument matters for the -1
// case, where the caller does not know the count beforehand.
typedef PF_Err (*PF_IterateGenericFunc)(A_long iterations, void* refcon, PF_IterateGenericRefconFunc fn);

// Worlds and handles.
typedef PF_Err (*PF_NewWorldFunc)(PF_ProgPtr effect_ref, A_long width, A_long height, A_long flags,
                                  PF_EffectWorld* world);
// Releases the pixels of a world made by the new-world function. The PF_EffectWorld structure
// itself belongs to the caller, but its data pointer must not be used afterwards.
typedef PF_Err (*PF_DisposeWorldFunc)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
// Returns a handle, not an address: lock it to get a pointer, unlock it when done, and dispose of
// it once. There is no error code, so the returned handle is the only sign of a failed allocation.
typedef PF_Handle (*PF_HostNewHandleFunc)(A_u_longlong size);
// The pointer is valid while the handle stays locked; fetch it again after unlocking or resizing,
// because the block may have moved.
typedef void* (*PF_HostLockHandleFunc)(PF_Handle handle);
typedef void (*PF_HostUnlockHandleFunc)(PF_Handle handle);
typedef void (*PF_HostDisposeHandleFunc)(PF_Handle handle);
typedef A_u_longlong (*PF_HostGetHandleSizeFunc)(PF_Handle handle);
// Takes the address of the handle, since the host may replace it. Other copies of the old handle
// value must be refreshed after the call. Note that the size comes first.
typedef PF_Err (*PF_HostResizeHandleFunc)(A_u_longlong new_size, PF_Handle* handle);
// pixels null = the world's own data; *out is null when the world has another depth.
typedef PF_Err (*PF_GetPixelData8Func)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel** out);
// Check *out as well as the error code, because a depth mismatch is reported through the null
// pointer.
typedef PF_Err (*PF_GetPixelData16Func)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_Pixel16** out);
typedef PF_Err (*PF_GetPixelDataFloatFunc)(PF_EffectWorld* world, PF_PixelPtr pixels, PF_PixelFloat** out);

// Byte budget: 26 pointers (208), the ANSI table (160), the colour table (64), 14 pointers (112)
// and a padded 32-bit integer (8) make 552. The 16-bit functions stand in a separate run near the
// end, not beside their 8-bit counterparts.
struct PF_UtilCallbacks {
  // Call before a run of samples and close the run with end_sampling, using the same quality, mode
  // flags and parameter block for both.
  PF_SamplingFunc begin_sampling;
  // Shares its type with area_sample, so exchanging the two slots would compile; only their offset
  // checks tell them apart.
  PF_SamplePixel8Func subpixel_sample;
  PF_SamplePixel8Func area_sample;
  void* get_batch_func_is_deprecated;  // placeholder; never call
  PF_SamplingFunc end_sampling;
  void* composite_rect;
  void* blend;
  void* convolve;
  PF_CopyFunc copy;
  PF_FillFunc fill;
  void* gaussian_kernel;
  PF_Iterate8Func iterate;
  void* premultiply;
  void* premultiply_color;
  PF_NewWorldFunc new_world;
  PF_DisposeWorldFunc dispose_world;
  PF_IterateOrigin8Func iterate_origin;
  void* iterate_lut;
  void* transfer_rect;
  void* transform_world;
  // The first four handle functions are consecutive here, but the size and resize functions follow
  // only after the embedded tables.
  PF_HostNewHandleFunc host_new_handle;
  PF_HostLockHandleFunc host_lock_handle;
  PF_HostUnlockHandleFunc host_unlock_handle;
  PF_HostDisposeHandleFunc host_dispose_handle;
  void* get_callback_addr;
  void* app;  // variadic in the host; not called here
  // Embedded by value, so no second pointer is followed: cos is at 208 + 24 = 232.
  PF_ANSICallbacks ansi;
  PF_ColorCallbacks colorCB;
  void* get_platform_data;
  PF_HostGetHandleSizeFunc host_get_handle_size;
  void* iterate_origin_non_clip_src;
  PF_IterateGenericFunc iterate_generic;
  PF_HostResizeHandleFunc host_resize_handle;
  PF_SamplePixel16Func subpixel_sample16;
  PF_SamplePixel16Func area_sample16;
  PF_Fill16Func fill16;
  void* premultiply_color16;
  PF_Iterate16Func iterate16;
  PF_IterateOrigin16Func iterate_origin16;
  void* iterate_origin_non_clip_src16;
  PF_GetPixelData8Func get_pixel_data8;
  PF_GetPixelData16Func get_pixel_data16;
  // Four bytes at 544; trailing padding completes the 552.
  A_long reserved;
};
TESSELON_X64_LAYOUT(sizeof(PF_UtilCallbacks) == 552 && alignof(PF_UtilCallbacks) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, begin_sampling) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, subpixel_sample) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, area_sample) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, get_batch_func_is_deprecated) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, end_sampling) == 32);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, composite_rect) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, blend) == 48);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, convolve) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, copy) == 64);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, fill) == 72);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, gaussian_kernel) == 80);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate) == 88);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, premultiply) == 96);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, premultiply_color) == 104);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, new_world) == 112);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, dispose_world) == 120);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate_origin) == 128);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate_lut) == 136);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, transfer_rect) == 144);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, transform_world) == 152);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, host_new_handle) == 160);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, host_lock_handle) == 168);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, host_unlock_handle) == 176);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, host_dispose_handle) == 184);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, get_callback_addr) == 192);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, app) == 200);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, ansi) == 208);
// These nested offsets add the start of the ANSI table to the member's own offset: 208 + 96 = 304
// for sin.
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, ansi.cos) == 232 && offsetof(PF_UtilCallbacks, ansi.sin) == 304);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, ansi.sqrt) == 312 && offsetof(PF_UtilCallbacks, ansi.sprintf) == 328);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, ansi.strcpy) == 336);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, ansi.ansi_procs) == 360);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, colorCB) == 368);  // not 360: ansi ends in a padded integer
// The colour table ends here: 368 + 64 = 432, where plain pointers resume.
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, get_platform_data) == 432);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, host_get_handle_size) == 440);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate_origin_non_clip_src) == 448);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate_generic) == 456);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, host_resize_handle) == 464);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, subpixel_sample16) == 472);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, area_sample16) == 480);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, fill16) == 488);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, premultiply_color16) == 496);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate16) == 504);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate_origin16) == 512);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, iterate_origin_non_clip_src16) == 520);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, get_pixel_data8) == 528);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, get_pixel_data16) == 536);
TESSELON_X64_LAYOUT(offsetof(PF_UtilCallbacks, reserved) == 544);

}  // extern "C"
