// The per-pixel kernels. Cut Tiles off: every pixel shows its own tile's content through one
// area sample. Cut Tiles on: each tile's content is clipped to its square with a faded edge, and
// where a neighbouring tile's square reaches across the nearest edge, its sample is blended in.
#include "engine/tile_kernels.h"

#include "engine/pixel_depth_rules.h"
#include "engine/tile_cell_mapping.h"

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

namespace {

bool outsideClip(const TileMapRecord& r, double u, double v) {
  return u > r.limitX || -r.limitX > u || v > r.limitY || -r.limitY > v;
}

template <typename Pixel>
void applyEdgeFade(const TileMapRecord& r, double u, double v, Pixel& pixel) {
  using Rules = PixelDepthRules<Pixel>;
  if (!r.cutTiles || !Rules::hasAlpha(pixel.alpha)) return;
  const double factor = edgeFadeFactor(r, u, v);
  if (factor < 1) pixel.alpha = Rules::fadedAlpha(pixel.alpha, factor);
}

struct NeighbourView {
  double u, v;    // the pixel's source offset from the neighbour's centre
  double cx, cy;  // the neighbour's centre
};

NeighbourView neighbourViewOf(const TileMapRecord& r, NeighbourSide side, SourceOffset own, const TileCell& cell) {
  switch (side) {
    case NeighbourSide::Right:
      return {own.u + r.stepRight.du, own.v + r.stepRight.dv, cell.cx + r.tileSize, cell.cy};
    case NeighbourSide::Bottom:
      return {own.u + r.stepBottom.du, own.v + r.stepBottom.dv, cell.cx, cell.cy + r.tileSize};
    case NeighbourSide::Left:
      return {own.u + r.stepLeft.du, own.v + r.stepLeft.dv, cell.cx - r.tileSize, cell.cy};
    default:  // Top; the kernel never asks for None
      return {own.u + r.stepTop.du, own.v + r.stepTop.dv, cell.cx, cell.cy - r.tileSize};
  }
}

template <typename Pixel>
int32_t cutTileKernel(const TileMapRecord& r, int32_t x, int32_t y, Pixel& out) {
  const TileCell cell = tileCellOf(r, x, y);
  const SourceOffset own = sourceOffsetOf(r, cell);
  const NeighbourSide side = neighbourSideOf(r.overlap, cell.lx, cell.ly);
  int32_t result = 0;

  // Outside the tile's square the pixel is transparent; its colour channels stay as they were.
  if (r.cutTiles && outsideClip(r, own.u, own.v)) {
    out.alpha = 0;
  } else {
    result = r.sampleFn(r.effectRef, fixedSampleX(r, own.u, cell.cx), fixedSampleY(r, own.v, cell.cy),
                        &r.sampleParams, &out);
    applyEdgeFade(r, own.u, own.v, out);
  }
  if (side == NeighbourSide::None) return result;

  const NeighbourView view = neighbourViewOf(r, side, own, cell);
  if (outsideClip(r, view.u, view.v)) return result;

  // Cleared first, so a sampler that fails without writing leaves a transparent pixel.
  Pixel neighbour{};
  result = r.sampleFn(r.effectRef, fixedSampleX(r, view.u, view.cx), fixedSampleY(r, view.v, view.cy),
                      &r.sampleParams, &neighbour);
  applyEdgeFade(r, view.u, view.v, neighbour);

  // Tiles further left and further up lie on top.
  using Rules = PixelDepthRules<Pixel>;
  if (side == NeighbourSide::Right || side == NeighbourSide::Bottom) {
    Rules::blendOver(out, neighbour, out);
  } else {
    Rules::blendOver(neighbour, out, out);
  }
  return result;
}

}  // namespace

int32_t cutTileKernel8(void* record, int32_t x, int32_t y, Pixel8* /*in*/, Pixel8* out) {
  return cutTileKernel(*static_cast<const TileMapRecord*>(record), x, y, *out);
}

int32_t cutTileKernel16(void* record, int32_t x, int32_t y, Pixel16* /*in*/, Pixel16* out) {
  return cutTileKernel(*static_cast<const TileMapRecord*>(record), x, y, *out);
}

int32_t cutTileKernelFloat(void* record, int32_t x, int32_t y, PixelFloat* /*in*/, PixelFloat* out) {
  return cutTileKernel(*static_cast<const TileMapRecord*>(record), x, y, *out);
}

}  // namespace tesselon
