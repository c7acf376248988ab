#pragma once
// Conversions from doubles to the host's 32-bit integers (16.16 positions, radii, areas).
// Tiny scales, huge layers or far-apart image origins can carry a value past the int32
// range, where a plain conversion or an int32 sum would be undefined. These saturate to
// the nearest bound instead (a NaN becomes 0), which sends such positions far outside the
// image; every value that fits converts exactly as a plain truncation toward zero would.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tesselon {

inline constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Truncation toward zero, saturated to the int32 range; NaN gives 0.
inline int32_t saturatingTruncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return kInt32Max;
  if (value <= -2147483649.0) return kInt32Min;
  return static_cast<int32_t>(value);
}

inline int32_t saturatingNarrow(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, kInt32Min, kInt32Max));
}

// The 16.16 input position of a layer-unit coordinate: truncated toward zero, then moved by
// a whole number of 16.16 units. The sum is formed in double: both terms are integers and the
// offset is below 2^53, so wherever the true sum fits in int32 it is exact and equals the
// int32 sum; beyond that it saturates once, at the end.
inline int32_t fixedSamplePosition(double layerPosition, double layerToFixed, int64_t fixedOffset) {
  return saturatingTruncate(std::trunc(layerPosition * layerToFixed) + static_cast<double>(fixedOffset));
}

}  // namespace tesselon
