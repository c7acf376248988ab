// The fused rows in AVX2 lanes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/tile_cell_mapping.h"
#include "frame_renderer/fused_rows.h"
#include "frame_renderer/fused_rows_lanes.h"
#include "pixel_services/area_taps.h"

#pragma GCC target("avx2")

namespace tesselon::frame_renderer::avx2 {

constexpr int kLanes = 4;

#include "frame_renderer/fused_rows_body.h"

}  // namespace tesselon::frame_renderer::avx2
