#pragma once
// What differs between the cut kernels of the three depths: when an alpha counts as
// present, how a fade factor lowers it, and which blend composites the two samples.
#include <algorithm>
#include <cstdint>

#include "engine/fixed_point.h"
#include "engine/pixel_blend.h"
#include "engine/pixel_types.h"
#include "engine/tile_arithmetic.h"

namespace tesselon {

// alpha x factor truncated toward zero and held to [0, alpha].
template <typename Channel>
Channel fadedIntegerAlpha(Channel alpha, double factor) {
  return static_cast<Channel>(fadedIntegerAlphaOf<ScalarLane>(static_cast<double>(alpha), factor));
}

template <typename Pixel>
struct PixelDepthRules;

template <>
struct PixelDepthRules<Pixel8> {
  static bool hasAlpha(uint8_t alpha) { return alpha != 0; }
  static uint8_t fadedAlpha(uint8_t alpha, double factor) { return fadedIntegerAlpha(alpha, factor); }
  static void blendOver(const Pixel8& top, const Pixel8& bottom, Pixel8& out) { blendOver8(top, bottom, out); }
};

template <>
struct PixelDepthRules<Pixel16> {
  static bool hasAlpha(uint16_t alpha) { return alpha != 0; }
  static uint16_t fadedAlpha(uint16_t alpha, double factor) { return fadedIntegerAlpha(alpha, factor); }
  static void blendOver(const Pixel16& top, const Pixel16& bottom, Pixel16& out) { blendOver16(top, bottom, out); }
};

template <>
struct PixelDepthRules<PixelFloat> {
  // A NaN compares unequal to 0 and so counts as present; -0.0 compares equal and does not.
  static bool hasAlpha(float alpha) { return alpha != 0.0f; }
  static float fadedAlpha(float alpha, double factor) { return static_cast<float>(static_cast<double>(alpha) * factor); }
  static void blendOver(const PixelFloat& top, const PixelFloat& bottom, PixelFloat& out) {
    blendOverFloat(top, bottom, out);
  }
};

}  // namespace tesselon
