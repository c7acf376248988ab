// The per-pixel kernels. Cut Tiles off: every pixel shows its own tile's content through one
// area sample. Cut Tiles on: each tile's content is clipped to its square with a faded edge, and
// where a neighbouring tile's square reaches across the nearest edge, its sample is blended in.
// Each kernel exists twice: one axis at a time (scalar), and both at once (packed), which takes
// the scalar steps for the rare pixel whose values leave the int32 range.
#include "engine/tile_kernels.h"

#include "engine/packed_tile_mapping.h"
#include "engine/pixel_depth_rules.h"
#include "engine/tile_cell_mapping.h"

namespace tesselon {
namespace {

// ---- One axis at a time.

bool outsideClip(const TileMapRecord& r, double u, double v) {
  return outsideAlongAxis<ScalarLane>(u, r.limitX) || outsideAlongAxis<ScalarLane>(v, r.limitY);
}

template <typename Pixel>
void fadeAlpha(double factor, Pixel& pixel) {
  if (factor < 1) pixel.alpha = PixelDepthRules<Pixel>::fadedAlpha(pixel.alpha, factor);
}

template <typename Pixel>
bool fades(const TileMapRecord& r, const Pixel& pixel) {
  return r.cutTiles && PixelDepthRules<Pixel>::hasAlpha(pixel.alpha);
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

// Tiles further left and further up lie on top.
template <typename Pixel>
void blendNeighbour(NeighbourSide side, const Pixel& neighbour, Pixel& out) {
  const bool ownOnTop = side == NeighbourSide::Right || side == NeighbourSide::Bottom;
  PixelDepthRules<Pixel>::blendOver(ownOnTop ? out : neighbour, ownOnTop ? neighbour : out, out);
}

template <typename Pixel>
int32_t scalarCutTileKernel(const TileMapRecord& r, int32_t x, int32_t y, Pixel& out) {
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
    if (fades(r, out)) fadeAlpha(edgeFadeFactor(r, own.u, own.v), out);
  }
  if (side == NeighbourSide::None) return result;

  const NeighbourView view = neighbourViewOf(r, side, own, cell);
  if (outsideClip(r, view.u, view.v)) return result;

  // Cleared first, so a sampler that fails without writing leaves a transparent pixel.
  Pixel neighbour{};
  result = r.sampleFn(r.effectRef, fixedSampleX(r, view.u, view.cx), fixedSampleY(r, view.v, view.cy),
                      &r.sampleParams, &neighbour);
  if (fades(r, neighbour)) fadeAlpha(edgeFadeFactor(r, view.u, view.v), neighbour);
  blendNeighbour(side, neighbour, out);
  return result;
}

// ---- Both axes at once.

[[gnu::cold, gnu::noinline]] FixedPosition scalarSamplePositionOf(const TileMapRecord& r, __m128d uv,
                                                                  __m128d centre) {
  return {fixedSampleX(r, packed::lowOf(uv), packed::lowOf(centre)),
          fixedSampleY(r, packed::highOf(uv), packed::highOf(centre))};
}

template <typename Pixel>
[[gnu::cold, gnu::noinline]] int32_t scalarCutTileKernelCold(const TileMapRecord& r, int32_t x, int32_t y,
                                                             Pixel& out) {
  return scalarCutTileKernel(r, x, y, out);
}

template <typename Pixel>
int32_t cutTileKernel(const TileMapRecord& r, int32_t x, int32_t y, Pixel& out) {
  PackedCell cell;
  if (__builtin_expect(!packedTileCellOf(r, x, y, cell), 0)) return scalarCutTileKernelCold(r, x, y, out);
  const __m128d own = packedSourceOffsetOf(r, cell.local);
  // Where the neighbour's sample lies and whether it is taken, before the first sampler call, so
  // that fewer of the cell's lanes live across it.
  const NeighbourSide side = neighbourSideOf(r.overlap, packed::lowOf(cell.local), packed::highOf(cell.local));
  bool neighbourSampled = false;
  PackedView view{};
  FixedPosition neighbourPosition{};
  if (side != NeighbourSide::None) {
    view = packedNeighbourViewOf(r, side, own, cell.centre);
    neighbourSampled = !packedOutsideClip(r, view.uv);
    if (neighbourSampled && __builtin_expect(!packedSamplePositionOf(r, view.uv, view.centre, neighbourPosition), 0)) {
      neighbourPosition = scalarSamplePositionOf(r, view.uv, view.centre);
    }
  }
  int32_t result = 0;

  if (r.cutTiles && packedOutsideClip(r, own)) {
    out.alpha = 0;
  } else {
    FixedPosition position;
    // Nothing is sampled or written yet, so the scalar kernel can take the pixel from the start.
    if (__builtin_expect(!packedSamplePositionOf(r, own, cell.centre, position), 0)) {
      return scalarCutTileKernelCold(r, x, y, out);
    }
    result = r.sampleFn(r.effectRef, position.x, position.y, &r.sampleParams, &out);
    if (fades(r, out)) fadeAlpha(packedEdgeFadeFactor(r, own), out);
  }
  if (!neighbourSampled) return result;

  Pixel neighbour{};
  result = r.sampleFn(r.effectRef, neighbourPosition.x, neighbourPosition.y, &r.sampleParams, &neighbour);
  if (fades(r, neighbour)) fadeAlpha(packedEdgeFadeFactor(r, view.uv), neighbour);
  blendNeighbour(side, neighbour, out);
  return result;
}

const TileMapRecord& recordOf(void* record) { return *static_cast<const TileMapRecord*>(record); }

}  // namespace

int32_t scalarPlainTileKernel(void* record, int32_t x, int32_t y, void* /*in*/, void* out) {
  const TileMapRecord& r = recordOf(record);
  const TileCell cell = tileCellOf(r, x, y);
  const SourceOffset source = sourceOffsetOf(r, cell);
  return r.sampleFn(r.effectRef, fixedSampleX(r, source.u, cell.cx), fixedSampleY(r, source.v, cell.cy),
                    &r.sampleParams, out);
}

int32_t plainTileKernel(void* record, int32_t x, int32_t y, void* in, void* out) {
  const TileMapRecord& r = recordOf(record);
  PackedCell cell;
  FixedPosition position;
  if (__builtin_expect(packedTileCellOf(r, x, y, cell), 1) &&
      __builtin_expect(packedSamplePositionOf(r, packedSourceOffsetOf(r, cell.local), cell.centre, position), 1)) {
    // The sampler writes the pixel, so this one function serves every depth.
    return r.sampleFn(r.effectRef, position.x, position.y, &r.sampleParams, out);
  }
  return scalarPlainTileKernel(record, x, y, in, out);
}

int32_t cutTileKernel8(void* record, int32_t x, int32_t y, Pixel8* /*in*/, Pixel8* out) {
  return cutTileKernel(recordOf(record), x, y, *out);
}
int32_t cutTileKernel16(void* record, int32_t x, int32_t y, Pixel16* /*in*/, Pixel16* out) {
  return cutTileKernel(recordOf(record), x, y, *out);
}
int32_t cutTileKernelFloat(void* record, int32_t x, int32_t y, PixelFloat* /*in*/, PixelFloat* out) {
  return cutTileKernel(recordOf(record), x, y, *out);
}

int32_t scalarCutTileKernel8(void* record, int32_t x, int32_t y, Pixel8* /*in*/, Pixel8* out) {
  return scalarCutTileKernel(recordOf(record), x, y, *out);
}
int32_t scalarCutTileKernel16(void* record, int32_t x, int32_t y, Pixel16* /*in*/, Pixel16* out) {
  return scalarCutTileKernel(recordOf(record), x, y, *out);
}
int32_t scalarCutTileKernelFloat(void* record, int32_t x, int32_t y, PixelFloat* /*in*/, PixelFloat* out) {
  return scalarCutTileKernel(recordOf(record), x, y, *out);
}

}  // namespace tesselon
