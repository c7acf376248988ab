#pragma once
// The kernels' per-pixel steps with both axes at once, x in the low and y in the high lane of an
// SSE2 register: one division, one truncation and one correction serve the two axes. The
// arithmetic is tile_arithmetic.h's, with AxisPairLane as its lane type, so each lane has the
// scalar steps' bits (tile_cell_mapping.h, the nearest side and the fade of tile_kernels.h).
// Where the two could differ is the truncation, done here through int32, exact only below 2^31
// in magnitude: a value that int32 cannot hold (huge, infinite or NaN) converts to INT32_MIN,
// and where that appears the function reports failure and the kernel takes the scalar steps.
// The steps that choose by lane (the remainder's correction, the fade's terms, the neighbour's
// centre) select whole values by mask, so they add no rounding either.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/tile_arithmetic.h"
#include "engine/tile_geometry.h"
#include "engine/tile_kernels.h"
#include "engine/truncation_sse2.h"

namespace tesselon {

// Pairs of record fields that are loaded together as (x, y) or (u, v).
static_assert(offsetof(TileMapRecord, centerY) == offsetof(TileMapRecord, centerX) + sizeof(double));
static_assert(offsetof(TileMapRecord, pixelToLayerY) == offsetof(TileMapRecord, pixelToLayerX) + sizeof(double));
static_assert(offsetof(TileMapRecord, layerToFixedY) == offsetof(TileMapRecord, layerToFixedX) + sizeof(double));
static_assert(offsetof(TileMapRecord, limitY) == offsetof(TileMapRecord, limitX) + sizeof(double));
static_assert(offsetof(TileMapRecord, fadeRateY) == offsetof(TileMapRecord, fadeRateX) + sizeof(double));
static_assert(offsetof(TileMapRecord, m10) == offsetof(TileMapRecord, m00) + sizeof(double));
static_assert(offsetof(TileMapRecord, m11) == offsetof(TileMapRecord, m01) + sizeof(double));
static_assert(offsetof(TileMapRecord, stepBottom) == offsetof(TileMapRecord, stepRight) + sizeof(StepPair));
static_assert(offsetof(TileMapRecord, stepLeft) == offsetof(TileMapRecord, stepRight) + 2 * sizeof(StepPair));
static_assert(offsetof(TileMapRecord, stepTop) == offsetof(TileMapRecord, stepRight) + 3 * sizeof(StepPair));

namespace packed {

// (first, the double after it in the record) as (low, high) lanes.
inline __m128d pairAt(const double& first) { return _mm_loadu_pd(&first); }
inline double lowOf(__m128d pair) { return _mm_cvtsd_f64(pair); }
inline double highOf(__m128d pair) { return _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair)); }
// Whether any lane of a comparison's mask is set.
template <typename Mask>
inline bool anyLane(Mask mask) {
  return _mm_movemask_pd(reinterpret_cast<__m128d>(mask)) != 0;
}

// A truncation of either lane that int32 could not hold (or exactly -2^31, left to the scalar
// steps as well).
inline bool anyInt32Min(__m128i converted) {
  return (_mm_movemask_epi8(_mm_cmpeq_epi32(converted, _mm_set1_epi32(INT32_MIN))) & 0xff) != 0;
}

}  // namespace packed

// tile_arithmetic.h's lane type for the two axes of one pixel. Its values are __m128d's lanes
// without the intrinsics type's aliasing attribute, which a template argument cannot carry.
using AxisPair = double __attribute__((vector_size(16)));
using AxisMask = int64_t __attribute__((vector_size(16)));  // a comparison's result

struct AxisPairLane {
  template <typename Mask>
  static AxisPair select(Mask mask, AxisPair ifSet, AxisPair ifClear) {
    return mask ? ifSet : ifClear;
  }
  static AxisPair magnitude(AxisPair pair) { return _mm_andnot_pd(_mm_set1_pd(-0.0), pair); }
  static AxisPair splat(double c) { return _mm_set1_pd(c); }
};

struct PackedCell {
  __m128d local;   // (lx, ly)
  __m128d centre;  // (cx, cy)
};

// cellAlongAxis for both axes: the quotient truncated through int32 (+0.0 for a zero result, as
// truncateToUnsignedZero gives) and a negative remainder corrected by mask (the index loses 1.0
// or 0.0, which leaves it as it is). False where an index does not fit in int32.
inline bool packedCellsAlongAxes(__m128d position, double tileSize, double halfTile, __m128d& index,
                                 __m128d& local) {
  const __m128d tile = _mm_set1_pd(tileSize);
  const __m128i truncated = truncatedToInt32(position / tile);
  if (packed::anyInt32Min(truncated)) return false;
  const AxisCellOf<AxisPair> cell = axisCellFromTruncatedQuotient<AxisPairLane>(
      AxisPair(position), AxisPair(_mm_cvtepi32_pd(truncated)), AxisPair(tile), AxisPair(_mm_set1_pd(halfTile)));
  index = cell.index;
  local = cell.local;
  return true;
}

// tileCellOf.
inline bool packedTileCellOf(const TileMapRecord& r, int32_t x, int32_t y, PackedCell& cell) {
  const __m128d pixel = _mm_cvtepi32_pd(_mm_unpacklo_epi32(_mm_cvtsi32_si128(x), _mm_cvtsi32_si128(y)));
  const __m128d centre = packed::pairAt(r.centerX);
  const __m128d position =
      cellAxisPositionOf(pixel, packed::pairAt(r.pixelToLayerX), centre, _mm_set1_pd(r.halfTile));
  __m128d index;
  if (!packedCellsAlongAxes(position, r.tileSize, r.halfTile, index, cell.local)) return false;
  cell.centre = cellCentreOf(index, _mm_set1_pd(r.tileSize), centre);
  return true;
}

// sourceOffsetOf: (ly m01 + lx m00, ly m11 + lx m10), the y products first.
inline __m128d packedSourceOffsetOf(const TileMapRecord& r, __m128d local) {
  const __m128d lx = _mm_unpacklo_pd(local, local);
  const __m128d ly = _mm_unpackhi_pd(local, local);
  return sourceOffsetOfTerms(offsetTermOf(ly, packed::pairAt(r.m01)), offsetTermOf(lx, packed::pairAt(r.m00)));
}

struct FixedPosition {
  int32_t x, y;
  bool operator==(const FixedPosition&) const = default;
};

// Whether a sum of a truncated position and an offset fits in int32, and then that sum.
inline bool shiftedFitsInInt32(int32_t truncated, int64_t offset, int32_t& sum) {
  int64_t shifted;
  if (__builtin_add_overflow(int64_t{truncated}, offset, &shifted)) return false;
  sum = static_cast<int32_t>(shifted);
  return shifted == sum;
}

// fixedSampleX and fixedSampleY: the truncation through int32 and the offset added in int64.
// Where the sum fits in int32 it is an integer that the scalar steps' double sum holds exactly,
// and their saturation leaves it alone. False otherwise.
inline bool packedSamplePositionOf(const TileMapRecord& r, __m128d uv, __m128d centre, FixedPosition& position) {
  const __m128i truncated = truncatedToInt32(scaledSamplePositionOf(uv, centre, packed::pairAt(r.layerToFixedX)));
  if (packed::anyInt32Min(truncated)) return false;
  // Images that share their origin (the usual case) need no sum.
  if ((r.fixedOffsetX | r.fixedOffsetY) == 0) {
    position = {_mm_cvtsi128_si32(truncated), _mm_cvtsi128_si32(_mm_shuffle_epi32(truncated, 1))};
    return true;
  }
  return shiftedFitsInInt32(_mm_cvtsi128_si32(truncated), r.fixedOffsetX, position.x) &&
         shiftedFitsInInt32(_mm_cvtsi128_si32(_mm_shuffle_epi32(truncated, 1)), r.fixedOffsetY, position.y);
}

// Outside the tile's square along either axis.
inline bool packedOutsideClip(const TileMapRecord& r, __m128d uv) {
  return packed::anyLane(outsideAlongAxis<AxisPairLane>(uv, packed::pairAt(r.limitX)));
}

// edgeFadeFactor, with both axes' terms at once; where neither axis lies beyond halfTile the
// factor is 1 without them.
inline double packedEdgeFadeFactor(const TileMapRecord& r, __m128d uv) {
  const __m128d half = _mm_set1_pd(r.halfTile);
  if (!packed::anyLane(AxisPairLane::magnitude(uv) > half)) return 1;
  const __m128d terms = edgeFadeTermOf<AxisPairLane>(uv, half, packed::pairAt(r.fadeRateX));
  return edgeFadeFactorOf(packed::lowOf(terms), packed::highOf(terms));
}

// The pixel seen from the neighbour across a side (not None): (u, v) plus the side's step pair,
// and the neighbour's centre, one tile from the own along one axis (cx + tileSize for Right,
// cy + tileSize for Bottom, cx - tileSize for Left, cy - tileSize for Top; the other coordinate
// as it is). The sides 3, 6, 9 and 12 come in the record's order of step pairs.
struct PackedView {
  __m128d uv;
  __m128d centre;
};

inline PackedView packedNeighbourViewOf(const TileMapRecord& r, NeighbourSide side, __m128d own, __m128d centre) {
  alignas(16) static constexpr uint64_t kMovedLane[4][2] = {{~0ull, 0}, {0, ~0ull}, {~0ull, 0}, {0, ~0ull}};
  alignas(16) static constexpr double kSignOfMove[4][2] = {{0.0, 0.0}, {0.0, 0.0}, {-0.0, -0.0}, {-0.0, -0.0}};
  const int step = static_cast<int>(side) / 3 - 1;
  const auto* steps = reinterpret_cast<const std::byte*>(&r) + offsetof(TileMapRecord, stepRight);
  const __m128d stepPair = _mm_loadu_pd(reinterpret_cast<const double*>(steps + step * sizeof(StepPair)));
  // x + (-t) is x - t exactly.
  const __m128d moved = _mm_add_pd(centre, _mm_xor_pd(_mm_set1_pd(r.tileSize), _mm_load_pd(kSignOfMove[step])));
  const __m128d lane = _mm_load_pd(reinterpret_cast<const double*>(kMovedLane[step]));
  return {_mm_add_pd(own, stepPair), AxisPairLane::select(reinterpret_cast<AxisMask>(lane), moved, centre)};
}

}  // namespace tesselon
