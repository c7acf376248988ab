// Cut Tiles off: every pixel shows its own tile's content through one area sample.
#include "engine/tile_cell_mapping.h"
#include "engine/tile_kernels.h"

namespace tesselon {

int32_t plainTileKernel(void* record, int32_t x, int32_t y, void* /*in*/, void* out) {
  const auto& r = *static_cast<const TileMapRecord*>(record);
  const TileCell cell = tileCellOf(r, x, y);
  const SourceOffset source = sourceOffsetOf(r, cell);
  const int32_t fx = fixedSampleX(r, source.u, cell.cx);
  const int32_t fy = fixedSampleY(r, source.v, cell.cy);
  // The sampler writes the pixel, so this one function serves every depth.
  return r.sampleFn(r.effectRef, fx, fy, &r.sampleParams, out);
}

}  // namespace tesselon
