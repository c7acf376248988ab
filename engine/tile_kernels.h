#pragma once
// The per-pixel kernels of a MapTiles render, in the shape of the host's
// pixel-iteration callback: (record, x, y, input pixel, output pixel) -> error number.
// The input pixel is never read; the record is only read.
#include <cmath>
#include <cstdint>

#include "engine/pixel_types.h"
#include "engine/tile_arithmetic.h"
#include "engine/tile_geometry.h"

namespace tesselon {

// Cut Tiles off: one sample, written by the sampler straight into the output pixel.
// One function for every depth, since it never touches pixel data itself.
int32_t plainTileKernel(void* record, int32_t x, int32_t y, void* in, void* out);

// Cut Tiles on: clip, fade the edge, and blend in the neighbour across the nearest edge.
int32_t cutTileKernel8(void* record, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t cutTileKernel16(void* record, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t cutTileKernelFloat(void* record, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out);

// The same kernels, one axis at a time through the steps of tile_cell_mapping.h. The kernels
// above compute both axes at once and fall back to these where a value leaves the int32 range;
// the tests hold the two to the same results.
int32_t scalarPlainTileKernel(void* record, int32_t x, int32_t y, void* in, void* out);
int32_t scalarCutTileKernel8(void* record, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t scalarCutTileKernel16(void* record, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t scalarCutTileKernelFloat(void* record, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out);

// The tile edge nearest to a pixel, as positions on a clock face.
enum class NeighbourSide : int32_t { None = 0, Right = 3, Bottom = 6, Left = 9, Top = 12 };

// Which edge of its cell a pixel lies nearest to: the cell is cut along its diagonals.
// Inline, like the fade below, because the cut kernels apply it on every pixel.
inline NeighbourSide neighbourSideOf(bool overlap, double lx, double ly) {
  if (!overlap) return NeighbourSide::None;
  const SideTestsOf<double> tests = sideTestsOf(lx, ly);
  if (!tests.hasSide) return NeighbourSide::None;
  if (tests.forward) return tests.below ? NeighbourSide::Bottom : NeighbourSide::Right;
  return tests.below ? NeighbourSide::Left : NeighbourSide::Top;
}

// The antialiased edge of a cut tile: alpha falls linearly from halfTile to the clip limit.
inline double edgeFadeFactor(const TileMapRecord& record, double u, double v) {
  return edgeFadeFactorOf(edgeFadeTermOf<ScalarLane>(u, record.halfTile, record.fadeRateX),
                          edgeFadeTermOf<ScalarLane>(v, record.halfTile, record.fadeRateY));
}

}  // namespace tesselon
