#pragma once
// The tile kernels' per-pixel arithmetic, written once for every kernel: the cell along an axis,
// the source offset, the scaled sample position, the clip, the edge fade, the faded alpha, the
// nearest side and the 8-bit blend. Each function is a template over a lane type, so that the
// scalar kernel (one double, ScalarLane below), the two-axes-at-once kernel (x and y in two SSE2
// lanes, packed_tile_mapping.h) and the frame renderer's fused rows (several pixels in the lanes
// of GCC vector types, frame_renderer/fused_rows_body.h) run the same IEEE operations in the same
// order, and so produce the same bits. What differs between the paths stays with them: how a
// value is truncated to an integer (and what is done where int32 cannot hold it), which values
// are made once per row or column, and whether a choice is a branch or a select by mask.
//
// A lane type L provides:
//   L::select(mask, ifSet, ifClear)  each lane's value by its mask (a comparison's result)
//   L::magnitude(value)              |value|, the sign bit cleared
//   L::splat(c)                      the constant c in every lane
//   L::truncated(value)              truncation toward zero, for values that int32 holds
// Values combine with the ordinary operators, which GCC's vector types have lane by lane; a
// comparison gives a mask (bool for one double), and masks combine with & and |.
//
// The functions are always inlined: the fused rows instantiate them with vector types of wider
// instruction sets than these declarations are compiled for, and inlined they take the caller's.
#include <cmath>
#include <cstdint>

// Always inlined, no function here passes a vector through a call, so no calling convention
// is involved where GCC notes that wider vectors pass differently without their instruction set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace tesselon {

// One double: the scalar kernel's lane type.
struct ScalarLane {
  static double select(bool mask, double ifSet, double ifClear) { return mask ? ifSet : ifClear; }
  static double magnitude(double value) { return std::fabs(value); }
  static double splat(double c) { return c; }
  static double truncated(double value) { return static_cast<double>(static_cast<int32_t>(value)); }
};

#define TESSELON_LANE_ARITHMETIC [[gnu::always_inline]] inline

// ---- The cell along one axis.

template <typename V>
struct AxisCellOf {
  V index;  // floor(position / tileSize)
  V local;  // offset from the cell's centre, in [-halfTile, halfTile)
};

// Floor division from the truncated quotient: a negative remainder moves the index down by one
// and the remainder up by a tile. The index loses 1 or 0, which leaves any index that is not
// -0.0 as it is; no truncation gives -0.0.
template <typename L, typename V, typename T>
TESSELON_LANE_ARITHMETIC AxisCellOf<V> axisCellFromTruncatedQuotient(V position, V truncatedQuotient, T tileSize,
                                                                     T halfTile) {
  const V remainder = position - truncatedQuotient * tileSize;
  const auto negative = remainder < 0.0;
  return {truncatedQuotient - L::select(negative, L::splat(1.0), L::splat(0.0)),
          L::select(negative, remainder + tileSize, remainder) - halfTile};
}

// The cell's centre from its index.
template <typename V, typename T>
TESSELON_LANE_ARITHMETIC V cellCentreOf(V index, T tileSize, T layerCentre) {
  return index * tileSize + layerCentre;
}

// The layer position of a pixel's column or row, moved by half a tile so that cell 0 is centred
// on the layer's centre.
template <typename V, typename T>
TESSELON_LANE_ARITHMETIC V cellAxisPositionOf(V pixel, T pixelToLayer, T layerCentre, T halfTile) {
  return pixel * pixelToLayer - layerCentre + halfTile;
}

// ---- The source offset: (ly m01 + lx m00, ly m11 + lx m10), the y products first, since the
// order fixes the rounding. A path may make each product once per row or column.

template <typename V, typename M>
TESSELON_LANE_ARITHMETIC V offsetTermOf(V local, M matrixEntry) {
  return local * matrixEntry;
}

template <typename V, typename W>
TESSELON_LANE_ARITHMETIC auto sourceOffsetOfTerms(V rowTerm, W columnTerm) {
  return rowTerm + columnTerm;
}

// ---- The 16.16 sample position before its truncation: (offset + centre) x layerToFixed.

template <typename V, typename C, typename S>
TESSELON_LANE_ARITHMETIC V scaledSamplePositionOf(V offset, C centre, S layerToFixed) {
  return (offset + centre) * layerToFixed;
}

// ---- The clip: outside the tile's square along an axis where |offset| > limit. For every
// offset and limit, NaNs and zeros of either sign included, that is offset > limit or
// -limit > offset.

template <typename L, typename V, typename T>
TESSELON_LANE_ARITHMETIC auto outsideAlongAxis(V offset, T limit) {
  return L::magnitude(offset) > limit;
}

// ---- The edge fade: alpha falls linearly from halfTile to the clip limit. Each axis gives its
// term where it lies beyond halfTile, else 1, and the factor is the product of the two; a term
// times 1 is that term, so the product has the bits of applying only the terms that fade.

template <typename L, typename V, typename T, typename R>
TESSELON_LANE_ARITHMETIC V edgeFadeTermOf(V offset, T halfTile, R fadeRate) {
  const V distance = L::magnitude(offset);
  return L::select(distance > halfTile, 1.0 - (distance - halfTile) * fadeRate, L::splat(1.0));
}

template <typename V>
TESSELON_LANE_ARITHMETIC V edgeFadeFactorOf(V termX, V termY) {
  return termX * termY;
}

// An integer alpha times the fade factor, truncated toward zero and held to [0, alpha] (within
// the clip limits the factor lies in [0, 1], give or take rounding; the bounds keep a malformed
// record from wrapping alpha). A NaN product gives 0. Every result is an integer below 2^16.
template <typename L, typename V>
TESSELON_LANE_ARITHMETIC V fadedIntegerAlphaOf(V alpha, V factor) {
  const V product = alpha * factor;
  const V atLeastZero = L::select(product > 0.0, product, L::splat(0.0));
  return L::truncated(L::select(atLeastZero < alpha, atLeastZero, alpha));
}

// ---- The nearest side: the cell is cut along its diagonals. `hasSide` is false at the centre
// (and for a NaN); `forward` picks right or bottom over left or top, `below` bottom or left
// over right or top.

template <typename V>
struct SideTestsOf {
  decltype(V{} > V{}) hasSide, forward, below;
};

template <typename V>
TESSELON_LANE_ARITHMETIC SideTestsOf<V> sideTestsOf(V lx, V ly) {
  return {ly * ly + lx * lx > 0.0, ly + lx > 0.0, ly > lx};
}

// ---- The 8-bit "over" blend of straight colour. A lane type for channels (C) provides
// C::truncatedQuotient(n, d) and C::productOver255(a, b) = a b / 255 truncated; the scalar
// kernel's does them in integers and the fused rows' in doubles, exactly. A path takes the top
// where blendTakesTop8, else the bottom where blendTakesBottom8, else the mix.

template <typename V>
TESSELON_LANE_ARITHMETIC auto blendTakesTop8(V bottomAlpha, V topAlpha) {
  return (bottomAlpha == 0) | (topAlpha == 255);
}

template <typename V>
TESSELON_LANE_ARITHMETIC auto blendTakesBottom8(V topAlpha) {
  return topAlpha == 0;
}

template <typename V>
struct BlendWeights8 {
  V top, bottom;  // each pixel's weight, times 255
};

template <typename V>
TESSELON_LANE_ARITHMETIC BlendWeights8<V> blendWeights8(V bottomAlpha, V topAlpha) {
  return {255 * topAlpha, bottomAlpha * (255 - topAlpha)};
}

template <typename C, typename V>
TESSELON_LANE_ARITHMETIC V blendedAlpha8(V bottomAlpha, V topAlpha) {
  return topAlpha + bottomAlpha - C::productOver255(bottomAlpha, topAlpha);
}

// The divisor is weights.top + weights.bottom, which a path may replace where it does not mix.
template <typename C, typename V>
TESSELON_LANE_ARITHMETIC V blendedChannel8(V topChannel, V bottomChannel, const BlendWeights8<V>& weights, V divisor) {
  return C::truncatedQuotient(topChannel * weights.top + bottomChannel * weights.bottom, divisor);
}

// The scalar kernel's channel lanes: unsigned integers.
struct IntegerChannelLane {
  static uint32_t truncatedQuotient(uint32_t numerator, uint32_t divisor) { return numerator / divisor; }
  static uint32_t productOver255(uint32_t a, uint32_t b) { return a * b / 255; }
};

#undef TESSELON_LANE_ARITHMETIC

}  // namespace tesselon

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
