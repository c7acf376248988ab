/*
 * Paints the input image for the digest runs. patternAt computes every pixel in 8 bits, and
 * makeTestPattern only rescales that result for the depth asked for, in a world with padded rows.
 */
#include "tools/plugin_digest/test_pattern.h"

namespace tesselon::digest {
namespace {

struct Argb8 {
  uint8_t a, r, g, b;
};

Argb8 patternAt(int32_t x, int32_t y) {
  Argb8 p{255, static_cast<uint8_t>(x * 255 / (kPatternWidth - 1)),
          static_cast<uint8_t>(y * 255 / (kPatternHeight - 1)), static_cast<uint8_t>(((x ^ y) * 37) & 255)};
  // The order matters: the grid overwrites the ramps, the block changes alpha alone and so keeps
  // the white lines crossing it, and the corner clears whatever lies there.
  if ((x + y) % 16 < 2) p = Argb8{255, 255, 255, 255};  // a diagonal grid of white lines
  if (x >= 80 && x < 100 && y >= 10 && y < 30) p.a = 128;  // a half-transparent block
  if (x < 12 && y >= kPatternHeight - 12) p = Argb8{0, 0, 0, 0};  // a transparent corner
  return p;
}

// Maps 0..255 to 0..32768, with 127 added to round to nearest: 255 gives 32768 and 128 gives
// 16448.
uint16_t to16(uint8_t v) { return static_cast<uint16_t>((uint32_t{v} * 32768 + 127) / 255); }
float toFloat(uint8_t v) { return static_cast<float>(v) / 255.0f; }

}  // namespace

headless::World makeTestPattern(headless::PixelDepth depth) {
  headless::WorldOptions options;
  options.rowPadding = kPatternRowPadding;
  headless::World world(depth, kPatternWidth, kPatternHeight, options);
  for (int32_t y = 0; y < kPatternHeight; ++y) {
    for (int32_t x = 0; x < kPatternWidth; ++x) {
      const Argb8 p = patternAt(x, y);
      switch (depth) {
        case headless::PixelDepth::Eight:
          world.pixel8(x, y) = PF_Pixel{p.a, p.r, p.g, p.b};
          break;
        case headless::PixelDepth::Sixteen:
          world.pixel16(x, y) = PF_Pixel16{to16(p.a), to16(p.r), to16(p.g), to16(p.b)};
          break;
        case headless::PixelDepth::Float:
          world.pixelFloat(x, y) = PF_PixelFloat{toFloat(p.a), toFloat(p.r), toFloat(p.g), toFloat(p.b)};
          break;
      }
    }
  }
  return world;
}

}  // namespace tesselon::digest
