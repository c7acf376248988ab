#pragma once
// Scalar types and the small value records of the After Effects effect interface.
// Every integer is fixed-width: the host's records are identical on LP64 Linux and
// LLP64 Windows only because none of them holds a `long`.
#include <cstddef>
#include <cstdint>

// The layouts checked below are the x64 host's, the only host that loads the plug-in. Other
// targets (the WebAssembly build of the frame renderer) use the pixel and value types, which
// have the same layout everywhere, but never hand a record to a host: there the checks are off.
#if defined(__x86_64__) || defined(_M_X64)
#define TESSELON_X64_LAYOUT(...) static_assert(__VA_ARGS__)
#else
#define TESSELON_X64_LAYOUT(...) static_assert(true)
#endif

extern "C" {

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef char A_char;
typedef uint8_t A_u_char;
typedef uint8_t A_Boolean;
typedef double A_FpLong;
typedef float A_FpShort;
typedef uint64_t A_u_longlong;
typedef int64_t A_intptr_t;
typedef int32_t A_Err;

typedef char PF_Boolean;  // one byte; 0 = false
typedef int32_t PF_Fixed;  // 16.16, 65536 = 1.0
typedef uint32_t PF_UFixed;
typedef int32_t PF_Err;  // 0 = success
typedef int32_t PF_Cmd;
typedef int32_t PF_ParamIndex;
typedef int32_t PF_ParamValue;
typedef int32_t PF_Quality;
typedef int32_t PF_Field;
typedef int32_t PF_ModeFlags;
typedef int32_t PF_OutFlags;
typedef int32_t PF_OutFlags2;
typedef int32_t PF_InFlags;
typedef int32_t PF_WorldFlags;
typedef int32_t PF_ParamType;
typedef int32_t PF_ParamFlags;
typedef int32_t PF_ParamUIFlags;
typedef int16_t PF_ValueDisplayFlags;
typedef int32_t PF_PixelFormat;
typedef uint32_t PF_SampleEdgeBehav;
typedef int32_t PF_TransferMode;
typedef int16_t PF_RenderOutputFlags;
typedef int32_t PF_ChannelMask;
typedef int32_t PF_GPU_Framework;

typedef int32_t SPErr;  // 0 = success
typedef int32_t SPBoolean;  // four bytes, unlike PF_Boolean

// The effect reference: an opaque host record, only ever passed back to the host.
struct PF_ProgressInfo;
typedef PF_ProgressInfo* PF_ProgPtr;

typedef void** PF_Handle;

TESSELON_X64_LAYOUT(sizeof(A_long) == 4 && sizeof(A_u_long) == 4 && sizeof(A_short) == 2 && sizeof(A_u_short) == 2);
TESSELON_X64_LAYOUT(sizeof(A_char) == 1 && sizeof(A_u_char) == 1 && sizeof(A_Boolean) == 1);
TESSELON_X64_LAYOUT(sizeof(A_FpLong) == 8 && sizeof(A_FpShort) == 4 && sizeof(A_u_longlong) == 8);
TESSELON_X64_LAYOUT(sizeof(A_intptr_t) == 8 && sizeof(A_Err) == 4);
TESSELON_X64_LAYOUT(sizeof(PF_Boolean) == 1 && sizeof(PF_Fixed) == 4 && sizeof(PF_UFixed) == 4 && sizeof(PF_Err) == 4);
TESSELON_X64_LAYOUT(sizeof(PF_ValueDisplayFlags) == 2 && sizeof(PF_RenderOutputFlags) == 2);
TESSELON_X64_LAYOUT(sizeof(PF_SampleEdgeBehav) == 4 && sizeof(PF_PixelFormat) == 4);
TESSELON_X64_LAYOUT(sizeof(SPErr) == 4 && sizeof(SPBoolean) == 4);
TESSELON_X64_LAYOUT(sizeof(PF_ProgPtr) == 8 && sizeof(PF_Handle) == 8 && sizeof(size_t) == 8);

// Rectangles are left, top, right, bottom; empty when left >= right or top >= bottom.
struct PF_LRect {
  A_long left;
  A_long top;
  A_long right;
  A_long bottom;
};
typedef PF_LRect PF_Rect;
TESSELON_X64_LAYOUT(sizeof(PF_LRect) == 16 && alignof(PF_LRect) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_LRect, left) == 0 && offsetof(PF_LRect, top) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_LRect, right) == 8 && offsetof(PF_LRect, bottom) == 12);

struct PF_RationalScale {
  A_long num;
  A_u_long den;
};
TESSELON_X64_LAYOUT(sizeof(PF_RationalScale) == 8 && alignof(PF_RationalScale) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_RationalScale, num) == 0 && offsetof(PF_RationalScale, den) == 4);

struct PF_Point {
  A_long h;  // x
  A_long v;  // y
};
TESSELON_X64_LAYOUT(sizeof(PF_Point) == 8 && alignof(PF_Point) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_Point, h) == 0 && offsetof(PF_Point, v) == 4);

struct PF_FixedPoint {
  PF_Fixed x;
  PF_Fixed y;
};
TESSELON_X64_LAYOUT(sizeof(PF_FixedPoint) == 8 && alignof(PF_FixedPoint) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_FixedPoint, x) == 0 && offsetof(PF_FixedPoint, y) == 4);

// Pixels: alpha, red, green, blue in memory at every depth.
struct PF_Pixel {
  A_u_char alpha;  // 0..255
  A_u_char red;
  A_u_char green;
  A_u_char blue;
};
typedef PF_Pixel PF_Pixel8;
TESSELON_X64_LAYOUT(sizeof(PF_Pixel) == 4 && alignof(PF_Pixel) == 1);
TESSELON_X64_LAYOUT(offsetof(PF_Pixel, alpha) == 0 && offsetof(PF_Pixel, red) == 1);
TESSELON_X64_LAYOUT(offsetof(PF_Pixel, green) == 2 && offsetof(PF_Pixel, blue) == 3);

struct PF_Pixel16 {
  A_u_short alpha;  // 0..32768, not 65535
  A_u_short red;
  A_u_short green;
  A_u_short blue;
};
TESSELON_X64_LAYOUT(sizeof(PF_Pixel16) == 8 && alignof(PF_Pixel16) == 2);
TESSELON_X64_LAYOUT(offsetof(PF_Pixel16, alpha) == 0 && offsetof(PF_Pixel16, red) == 2);
TESSELON_X64_LAYOUT(offsetof(PF_Pixel16, green) == 4 && offsetof(PF_Pixel16, blue) == 6);

struct PF_PixelFloat {
  A_FpShort alpha;  // 1.0 = full; not clamped
  A_FpShort red;
  A_FpShort green;
  A_FpShort blue;
};
typedef PF_PixelFloat PF_Pixel32;
TESSELON_X64_LAYOUT(sizeof(PF_PixelFloat) == 16 && alignof(PF_PixelFloat) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_PixelFloat, alpha) == 0 && offsetof(PF_PixelFloat, red) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_PixelFloat, green) == 8 && offsetof(PF_PixelFloat, blue) == 12);

typedef PF_Pixel* PF_PixelPtr;
TESSELON_X64_LAYOUT(sizeof(PF_PixelPtr) == 8);

}  // extern "C"
