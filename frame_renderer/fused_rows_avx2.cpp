// The fused rows in AVX2 lanes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "engine/tile_arithmetic.h"
#include "engine/tile_cell_mapping.h"
#include "frame_renderer/fused_rows.h"
#include "frame_renderer/fused_rows_lanes.h"
#include "host_pixel_services/area_taps.h"

// The code below in this instruction set; the headers above stay baseline code.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif

namespace tesselon::frame_renderer::avx2 {

#define TESSELON_GATHER_BITS 128     // the gather of kLanes 32-bit words
#define TESSELON_FLOAT_MIX_BITS 256  // the float mix of two pixels a register
#define TESSELON_AVX2_MASKS 1        // masks tested by their sign bits: int32 in 128, int64 in 256 bits
constexpr int kLanes = 4;

#include "frame_renderer/fused_rows_body.h"

}  // namespace tesselon::frame_renderer::avx2

#if defined(__clang__)
#pragma clang attribute pop
#endif
