// The fused rows in SSE2 (every x86-64 processor) lanes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include <emmintrin.h>

#include "engine/tile_arithmetic.h"
#include "engine/tile_cell_mapping.h"
#include "frame_renderer/fused_rows.h"
#include "frame_renderer/fused_rows_lanes.h"
#include "host_pixel_services/area_taps.h"

namespace tesselon::frame_renderer::sse2 {

#define TESSELON_FLOAT_MIX_BITS 128  // the float mix of one pixel a register
constexpr int kLanes = 2;

#include "frame_renderer/fused_rows_body.h"

}  // namespace tesselon::frame_renderer::sse2
