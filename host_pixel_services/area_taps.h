#pragma once
// One axis of the area sampler's filter: the pixels that carry weight and their weights, in
// 1/65536 pixel; positions and radii are 16.16 input pixels. Shared by the sampler and by renderers that take the same taps in their own
// loops, so that both weigh the same pixels alike.
#include <algorithm>
#include <cstdint>

namespace tesselon::pixel_services {

inline constexpr int64_t kFixedOne = 65536;   // 1.0 in 16.16
inline constexpr int64_t kFixedHalf = 32768;  // 0.5 in 16.16

// floor(a / 65536): an arithmetic shift rounds toward minus infinity.
constexpr int64_t floorToPixel(int64_t a) { return a >> 16; }

// The pixels [first, last] that carry weight (before clipping to the buffer), the weights of
// the two end pixels (every pixel between weighs kFixedOne), and the sum of all weights, by
// which the weights are divided.
struct AxisTaps {
  int64_t first = 0;
  int64_t last = 0;
  int64_t firstWeight = 0;
  int64_t lastWeight = 0;
  int64_t denominator = kFixedOne;

  int64_t weight(int64_t i) const {
    if (i == first) return firstWeight;
    if (i == last) return lastWeight;
    return kFixedOne;
  }
};

// radius <= 0: the two pixel centres around pos, weighted by distance.
inline AxisTaps bilinearAxisTaps(int32_t pos) {
  const int64_t p = pos;
  const int64_t i0 = floorToPixel(p);
  const int64_t f = p - i0 * kFixedOne;
  return AxisTaps{i0, i0 + 1, kFixedOne - f, f, kFixedOne};
}

// radius > 0: the box [pos - r, pos + r]; pixel i covers [i - 0.5, i + 0.5).
inline AxisTaps boxAxisTaps(int32_t pos, int32_t radius) {
  const int64_t lo = int64_t{pos} - radius;
  const int64_t hi = int64_t{pos} + radius;
  AxisTaps t;
  t.first = floorToPixel(lo + kFixedHalf);
  t.last = floorToPixel(hi + kFixedHalf - 1);
  t.firstWeight = std::min(hi, t.first * kFixedOne + kFixedHalf) - lo;
  t.lastWeight = hi - std::max(lo, t.last * kFixedOne - kFixedHalf);
  t.denominator = hi - lo;
  return t;
}

inline AxisTaps axisTapsFor(int32_t pos, int32_t radius) {
  return radius > 0 ? boxAxisTaps(pos, radius) : bilinearAxisTaps(pos);
}

}  // namespace tesselon::pixel_services
