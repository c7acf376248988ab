#pragma once
// Straight-colour "over" compositing of one pixel on another, per depth: colours are averaged,
// weighted by how much each pixel contributes to the coverage. Each depth has its own integer
// widths, order of operations and short cuts. Both inputs are copied first, so out may be the
// same pixel as top or bottom. Inline, for the cut kernels that blend on every overlapping pixel.
#include <cstdint>

#include "engine/pixel_types.h"
#include "engine/tile_arithmetic.h"

namespace tesselon {

inline void blendOver8(const Pixel8& topPixel, const Pixel8& bottomPixel, Pixel8& out) {
  const Pixel8 top = topPixel;
  const Pixel8 bottom = bottomPixel;
  const uint32_t a = bottom.alpha;
  const uint32_t b = top.alpha;
  if (blendTakesTop8(a, b)) {
    out = top;
    return;
  }
  if (blendTakesBottom8(b)) {
    out = bottom;
    return;
  }
  const BlendWeights8<uint32_t> weights = blendWeights8(a, b);
  const auto mix = [&](uint32_t topChannel, uint32_t bottomChannel) {
    return static_cast<uint8_t>(
        blendedChannel8<IntegerChannelLane>(topChannel, bottomChannel, weights, weights.top + weights.bottom));
  };
  out.alpha = static_cast<uint8_t>(blendedAlpha8<IntegerChannelLane>(a, b));
  out.red = mix(top.red, bottom.red);
  out.green = mix(top.green, bottom.green);
  out.blue = mix(top.blue, bottom.blue);
}

inline void blendOver16(const Pixel16& topPixel, const Pixel16& bottomPixel, Pixel16& out) {
  const Pixel16 top = topPixel;
  const Pixel16 bottom = bottomPixel;
  const uint32_t a = bottom.alpha;
  const uint32_t b = top.alpha;
  if (a == 0) {
    out = top;
    return;
  }
  if (b == 0) {
    out = bottom;
    return;
  }
  // The bottom's weight, floored. A top alpha above full (outside the pixel format) counts as
  // full, so the weight cannot wrap and the divisor below stays at least b.
  const uint32_t uncovered = b < kFull16 ? kFull16 - b : 0;
  const uint32_t w = (uncovered * a) >> 15;
  const auto mix = [&](uint32_t topChannel, uint32_t bottomChannel) {
    return static_cast<uint16_t>((topChannel * b + bottomChannel * w) / (b + w));
  };
  out.alpha = static_cast<uint16_t>(a + b - ((a * b) >> 15));
  out.red = mix(top.red, bottom.red);
  out.green = mix(top.green, bottom.green);
  out.blue = mix(top.blue, bottom.blue);
}

inline void blendOverFloat(const PixelFloat& topPixel, const PixelFloat& bottomPixel, PixelFloat& out) {
  const PixelFloat top = topPixel;
  const PixelFloat bottom = bottomPixel;
  const float a = bottom.alpha;
  const float b = top.alpha;
  // A NaN alpha never counts as transparent, so it runs the blend.
  if (a <= 0.0f) {
    out = top;
    return;
  }
  if (b <= 0.0f) {
    out = bottom;
    return;
  }
  const float e = a * (1.0f - b);  // the bottom's weight
  const float k = 1.0f / (e + b);
  const auto mix = [&](float topChannel, float bottomChannel) { return (e * bottomChannel + b * topChannel) * k; };
  out.alpha = (a + b) - (a * b);
  out.red = mix(top.red, bottom.red);
  out.green = mix(top.green, bottom.green);
  out.blue = mix(top.blue, bottom.blue);
}

}  // namespace tesselon
