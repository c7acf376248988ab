#pragma once
// The tile kernels' per-pixel arithmetic, written once for every kernel: the cell along an axis,
// the source offset, the scaled sample position, the clip, the edge fade, the faded alpha, the
// nearest side and the 8-bit blend (the steps in tile_arithmetic_steps.h). Each step is a
// template over a lane type, so that the scalar kernel (one double, ScalarLane below), the
// two-axes-at-once kernel (x and y in two SSE2 lanes, packed_tile_mapping.h) and the frame
// renderer's fused rows (several pixels in the lanes of GCC vector types,
// frame_renderer/fused_rows_body.h) run the same IEEE operations in the same order, and so
// produce the same bits. What differs between the paths stays with them: how a value is
// truncated to an integer (and what is done where int32 cannot hold it), which values are made
// once per row or column, and whether a choice is a branch or a select by mask.
//
// A lane type L provides:
//   L::select(mask, ifSet, ifClear)  each lane's value by its mask (a comparison's result)
//   L::magnitude(value)              |value|, the sign bit cleared
//   L::splat(c)                      the constant c in every lane
//   L::truncated(value)              truncation toward zero, for values that int32 holds
// Values combine with the ordinary operators, which GCC's vector types have lane by lane; a
// comparison gives a mask (bool for one double), and masks combine with & and |.
//
// The steps are declared here in namespace tesselon for the kernels. The fused rows include
// tile_arithmetic_steps.h once more inside each instruction set's namespace, so that their copy
// is compiled for that set (a function of the baseline set may not take or return its wider
// vectors) and cannot be mistaken by the linker for the baseline one.
#include <cmath>
#include <cstdint>

namespace tesselon {

// One double: the scalar kernel's lane type.
struct ScalarLane {
  static double select(bool mask, double ifSet, double ifClear) { return mask ? ifSet : ifClear; }
  static double magnitude(double value) { return std::fabs(value); }
  static double splat(double c) { return c; }
  static double truncated(double value) { return static_cast<double>(static_cast<int32_t>(value)); }
};

// The scalar kernel's 8-bit blend lanes: unsigned integers (see blendedChannel8).
struct IntegerChannelLane {
  static uint32_t truncatedQuotient(uint32_t numerator, uint32_t divisor) { return numerator / divisor; }
  static uint32_t productOver255(uint32_t a, uint32_t b) { return a * b / 255; }
};

template <typename V>
struct AxisCellOf {
  V index;  // floor(position / tileSize)
  V local;  // offset from the cell's centre, in [-halfTile, halfTile)
};

// The nearest side's tests: `hasSide` is false at the centre (and for a NaN); `forward` picks
// right or bottom over left or top, `below` bottom or left over right or top.
template <typename V>
struct SideTestsOf {
  decltype(V{} > V{}) hasSide, forward, below;
};

template <typename V>
struct BlendWeights8 {
  V top, bottom;  // each pixel's weight, times 255
};

#include "engine/tile_arithmetic_steps.h"

}  // namespace tesselon
