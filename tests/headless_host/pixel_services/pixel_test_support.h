#pragma once
// Small fixtures for the pixel-service tests: worlds filled with a varied pattern, and an
// independent reference of the area sampler computed pixel by pixel from coverage.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "headless_host/driver/world.h"
#include "host_interface/ae_effect.h"

namespace tesselon::headless::testing {

inline WorldOptions worldOptions(int32_t rowPadding, int32_t originX = 0, int32_t originY = 0,
                                 std::optional<Rect> extentHint = std::nullopt) {
  WorldOptions o;
  o.rowPadding = rowPadding;
  o.originX = originX;
  o.originY = originY;
  o.extentHint = extentHint;
  return o;
}

// A deterministic pattern with alphas from 0 to full and colours that differ per channel.
inline void fillPattern8(World& world) {
  for (int32_t y = 0; y < world.height(); ++y) {
    for (int32_t x = 0; x < world.width(); ++x) {
      const uint32_t h = uint32_t(x * 73 + y * 151 + x * y * 17);
      const A_u_char alpha = (x + y) % 5 == 0 ? 0 : (x + 2 * y) % 3 == 0 ? 255 : A_u_char(h * 37 % 256);
      world.pixel8(x, y) = PF_Pixel{alpha, A_u_char(h % 256), A_u_char(h * 7 % 256), A_u_char(h * 13 % 256)};
    }
  }
}

inline void fillPattern16(World& world) {
  for (int32_t y = 0; y < world.height(); ++y) {
    for (int32_t x = 0; x < world.width(); ++x) {
      const uint32_t h = uint32_t(x * 7919 + y * 104729 + x * y * 31);
      const A_u_short alpha = (x + y) % 5 == 0 ? 0 : (x + 2 * y) % 3 == 0 ? 32768 : A_u_short(h * 37 % 32769);
      world.pixel16(x, y) =
          PF_Pixel16{alpha, A_u_short(h % 32769), A_u_short(h * 7 % 32769), A_u_short(h * 13 % 32769)};
    }
  }
}

// Weight of pixel i on one axis, in 1/65536 pixel, and the axis's total weight: with radius <= 0
// the tent of width one pixel around pos, else the overlap of [pos - r, pos + r] with the pixel.
struct AxisWeight {
  int64_t weight;
  int64_t total;
};

inline AxisWeight axisWeight(int64_t pos, int64_t radius, int64_t i) {
  const int64_t centre = i * 65536;
  if (radius <= 0) {
    const int64_t d = pos > centre ? pos - centre : centre - pos;
    return {std::max<int64_t>(0, 65536 - d), 65536};
  }
  const int64_t lo = std::max(pos - radius, centre - 32768);
  const int64_t hi = std::min(pos + radius, centre + 32768);
  return {std::max<int64_t>(0, hi - lo), 2 * radius};
}

// Round-half-up of n / d for non-negative 128-bit integers.
inline uint64_t roundHalfUp(unsigned __int128 n, unsigned __int128 d) { return uint64_t((2 * n + d) / (2 * d)); }

// The reference sample at 8 or 16 bits: every pixel of the world weighs by its coverage;
// outside pixels add weight but no alpha. Exact integer arithmetic.
template <class Pixel>
Pixel referenceSample(const World& world, int64_t x, int64_t y, int64_t rx, int64_t ry, uint64_t full) {
  unsigned __int128 alpha = 0, red = 0, green = 0, blue = 0;
  int64_t totalX = 65536, totalY = 65536;
  for (int32_t py = 0; py < world.height(); ++py) {
    const AxisWeight wy = axisWeight(y, ry, py);
    totalY = wy.total;
    for (int32_t px = 0; px < world.width(); ++px) {
      const AxisWeight wx = axisWeight(x, rx, px);
      totalX = wx.total;
      const Pixel& p = *reinterpret_cast<const Pixel*>(world.row(py) + px * int64_t(sizeof(Pixel)));
      const unsigned __int128 wa = (unsigned __int128)(wx.weight * wy.weight) * p.alpha;
      alpha += wa;
      red += wa * p.red;
      green += wa * p.green;
      blue += wa * p.blue;
    }
  }
  if (world.height() == 0 || world.width() == 0) {
    totalX = axisWeight(x, rx, 0).total;
    totalY = axisWeight(y, ry, 0).total;
  }
  Pixel out{};
  if (alpha == 0) return out;
  using V = decltype(out.alpha);
  out.alpha = V(std::min(roundHalfUp(alpha, (unsigned __int128)totalX * uint64_t(totalY)), full));
  out.red = V(std::min(roundHalfUp(red, alpha), full));
  out.green = V(std::min(roundHalfUp(green, alpha), full));
  out.blue = V(std::min(roundHalfUp(blue, alpha), full));
  return out;
}

}  // namespace tesselon::headless::testing
