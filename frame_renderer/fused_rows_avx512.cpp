// The fused rows in AVX-512 (F and BW) lanes.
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
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC target("avx512f,avx512bw")
#endif

namespace tesselon::frame_renderer::avx512 {

#define TESSELON_GATHER_BITS 256  // the gather of kLanes 32-bit words
constexpr int kLanes = 8;

#include "frame_renderer/fused_rows_body.h"

}  // namespace tesselon::frame_renderer::avx512

#if defined(__clang__)
#pragma clang attribute pop
#endif
