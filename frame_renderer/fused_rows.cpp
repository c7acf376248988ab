/*
 * Prepares and dispatches the rendering of whole-frame rows. A frame's column terms are computed
 * once and then read by every row, which adds its own row terms to them. A record that passes the
 * fit test goes to the row renderer of the chosen instruction set, which falls back to the
 * per-pixel kernel here for lanes whose sample position leaves int32.
 */
#include "frame_renderer/fused_rows.h"

#include <algorithm>

#include "engine/tile_cell_mapping.h"
#include "engine/tile_kernels.h"
#include "frame_renderer/fused_rows_lanes.h"

namespace tesselon::frame_renderer {

ColumnTerms::ColumnTerms(int32_t width)
    : width_(width), stride_(std::size_t(width) + kMaxLanes), terms_(4 * stride_) {}

// Refills the four arrays in place without allocating; it must finish before rows that read them
// are rendered.
void ColumnTerms::compute(const TileMapRecord& r) {
  double* local = terms_.data();
  double* centre = local + stride_;
  double* localM00 = local + 2 * stride_;
  double* localM10 = local + 3 * stride_;
  for (std::size_t x = 0; x < stride_; ++x) {
    // tileCellOf's column, step for step.
    const int32_t column = int32_t(std::min<std::size_t>(x, std::size_t(width_) - 1));
    const AxisCell cell =
        cellAlongAxis(cellAxisPositionOf(double(column), r.pixelToLayerX, r.centerX, r.halfTile), r.tileSize,
                      r.halfTile);
    local[x] = cell.local;
    centre[x] = cellCentreOf(cell.index, r.tileSize, r.centerX);
    localM00[x] = offsetTermOf(cell.local, r.m00);
    localM10[x] = offsetTermOf(cell.local, r.m10);
  }
}

bool fusedRowsTake(const TileMapRecord& r) {
  // 98304 is 1.5 pixels in 16.16. At position 1 the box runs from -98303 to 98305, so first is -1
  // and last is 2: four pixels, as many as areaLanes has taps for.
  constexpr int32_t kFourPixelBox = 3 * 65536 / 2;  // a radius whose box touches at most four pixels
  return r.fixedOffsetX == 0 && r.fixedOffsetY == 0 && r.sampleParams.x_radius <= kFourPixelBox &&
         r.sampleParams.y_radius <= kFourPixelBox;
}

void renderFusedRows(FramePath path, const FusedFrame& frame, int32_t firstRow, int32_t endRow) {
  switch (path) {
#if defined(TESSELON_FUSED_LANES)
    case FramePath::Avx512: avx512::renderRows(frame, firstRow, endRow); return;
    case FramePath::Avx2: avx2::renderRows(frame, firstRow, endRow); return;
    case FramePath::Sse2: sse2::renderRows(frame, firstRow, endRow); return;
#endif
    // Scalar, or a build without the lanes, leaves the switch for the per-pixel loop.
    default: break;
  }
  for (int32_t y = firstRow; y < endRow; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) {
      const Pixel8 p = referencePixel(frame, x, y);
      frame.output[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)] =
          uint32_t(p.red) | uint32_t(p.green) << 8 | uint32_t(p.blue) << 16 | uint32_t(p.alpha) << 24;
    }
  }
}

Pixel8 referencePixel(const FusedFrame& frame, int32_t x, int32_t y) {
  Pixel8 pixel{0, 0, 0, 0};
  void* record = const_cast<TileMapRecord*>(frame.record);
  if (frame.kernel == TileKernel::Cut) {
    cutTileKernel8(record, x, y, nullptr, &pixel);
  } else {
    plainTileKernel(record, x, y, nullptr, &pixel);
  }
  return pixel;
}

}  // namespace tesselon::frame_renderer
