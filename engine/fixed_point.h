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

// std::trunc, without its call into the maths library on baseline x86-64 (the rounding
// instruction needs SSE4.1). Below 2^52 in magnitude the conversion through int64 truncates
// exactly and copysign restores the sign of a zero result (trunc(-0.5) is -0.0); from 2^52 on
// every double is already an integer, and infinities and NaNs fail the comparison and pass
// through unchanged. So the result has the bits of std::trunc for every input.
inline double truncateTowardZero(double value) {
  if (std::fabs(value) < 4503599627370496.0) {
    return std::copysign(static_cast<double>(static_cast<int64_t>(value)), value);
  }
  return value;
}

// std::trunc(value) + 0.0, that is truncation with a zero result always +0.0 (the value that a
// round trip through an integer gives): the int64 round trip without the sign restored.
inline double truncateToUnsignedZero(double value) {
  if (std::fabs(value) < 4503599627370496.0) return static_cast<double>(static_cast<int64_t>(value));
  return value + 0.0;
}

// Truncation toward zero, saturated to the int32 range; NaN gives 0.
inline int32_t saturatingTruncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return kInt32Max;
  if (value <= -2147483649.0) return kInt32Min;
  return static_cast<int32_t>(value);
}

// Rounding to the nearest integer (halves away from zero), saturated to the int32 range; NaN
// gives 0. This is how a host stores a slider's or an angle's value in 16.16 steps.
inline int32_t saturatingRound(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= 2147483647.0) return kInt32Max;
  if (rounded <= -2147483648.0) return kInt32Min;
  return static_cast<int32_t>(rounded);
}

inline int32_t saturatingNarrow(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, kInt32Min, kInt32Max));
}

// The 16.16 input position of a layer-unit coordinate: truncated toward zero, then moved by
// a whole number of 16.16 units, saturating once, at the end. Formed in double, the sum of the
// two integers is exact wherever the true sum fits in int32 (the offset is below 2^53), and
// rounding cannot carry a sum outside the range back in. So the same result comes from the
// exact sum in int64 whenever both terms are small enough for it, which is the short path
// taken for every ordinary position; the rest (huge values, infinities, NaN) go through double.
// fixedPositionOfScaled takes the product layerPosition x layerToFixed already made.
inline int32_t fixedPositionOfScaled(double scaled, int64_t fixedOffset) {
  constexpr double kTwo62 = 4611686018427387904.0;
  constexpr int64_t kTwo53 = int64_t{1} << 53;
  if (std::fabs(scaled) < kTwo62 && fixedOffset <= kTwo53 && fixedOffset >= -kTwo53) {
    return saturatingNarrow(static_cast<int64_t>(scaled) + fixedOffset);
  }
  return saturatingTruncate(truncateTowardZero(scaled) + static_cast<double>(fixedOffset));
}

inline int32_t fixedSamplePosition(double layerPosition, double layerToFixed, int64_t fixedOffset) {
  return fixedPositionOfScaled(layerPosition * layerToFixed, fixedOffset);
}

}  // namespace tesselon
