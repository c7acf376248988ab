// The steps of tile_arithmetic.h (read that first), without an include guard: included once
// inside namespace tesselon by tile_arithmetic.h, and once more inside each instruction set's
// namespace by frame_renderer/fused_rows_body.h. It uses the types of tile_arithmetic.h, which
// the includer has included. Always inlined, so that each copy of a step becomes part of its
// kernel's loop.

#define TESSELON_LANE_ARITHMETIC [[gnu::always_inline]] inline

// ---- The cell along one axis.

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

// ---- The nearest side: the cell is cut along its diagonals.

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
TESSELON_LANE_ARITHMETIC BlendWeights8<V> blendWeights8(V bottomAlpha, V topAlpha) {
  return {255 * topAlpha, bottomAlpha * (255 - topAlpha)};
}

template <typename C, typename V>
TESSELON_LANE_ARITHMETIC V blendedAlpha8(V bottomAlpha, V topAlpha) {
  return topAlpha + bottomAlpha - C::productOver255(bottomAlpha, topAlpha);
}

// The divisor is weights.top + weights.bottom, which a path may replace where it does not mix.
template <typename C, typename V>
TESSELON_LANE_ARITHMETIC V blendedChannel8(V topChannel, V bottomChannel, const BlendWeights8<V>& weights,
                                           V divisor) {
  return C::truncatedQuotient(topChannel * weights.top + bottomChannel * weights.bottom, divisor);
}

// The same steps for channels held in doubles (integers 0..255) in lanes of type L: a division
// truncated after it is rounded, exact for numerators below 2^26 and divisors below 2^17 (a
// quotient that is not an integer lies at least 1 / divisor below the next one, more than the
// rounding can add), and a b / 255 as (a b + 1/2) x (1/255) truncated, where the half keeps the
// product away from the integers, which the rounded reciprocal could otherwise carry it below.
template <typename L>
struct DoubleChannelLane {
  template <typename V>
  [[gnu::always_inline]] static V truncatedQuotient(V numerator, V divisor) {
    return L::truncated(numerator / divisor);
  }
  template <typename V>
  [[gnu::always_inline]] static V productOver255(V a, V b) {
    return L::truncated((a * b + 0.5) * (1.0 / 255.0));
  }
};

#undef TESSELON_LANE_ARITHMETIC
