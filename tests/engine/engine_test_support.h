#pragma once
// Samplers and images for driving the kernels without a host.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/pixel_types.h"
#include "engine/tile_geometry.h"

namespace tesselon {

inline void PrintTo(const Pixel8& p, std::ostream* os) {
  *os << "(" << +p.alpha << ", " << +p.red << ", " << +p.green << ", " << +p.blue << ")";
}
inline void PrintTo(const Pixel16& p, std::ostream* os) {
  *os << "(" << p.alpha << ", " << p.red << ", " << p.green << ", " << p.blue << ")";
}
inline void PrintTo(const PixelFloat& p, std::ostream* os) {
  *os << "(" << p.alpha << ", " << p.red << ", " << p.green << ", " << p.blue << ")";
}

}  // namespace tesselon

namespace tesselon::test {

struct SamplePosition {
  int32_t x, y;
  bool operator==(const SamplePosition&) const = default;
};
inline void PrintTo(const SamplePosition& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// A sampler that records the positions it is asked for and, call by call, writes a scripted
// pixel (nullopt: writes nothing) and returns a scripted result; the last entry of each list
// repeats, and an empty list means no write and result 0. attachTo() hands it to a record.
template <typename Pixel>
struct ScriptedSampler {
  std::vector<SamplePosition> calls;
  std::vector<std::optional<Pixel>> writes;
  std::vector<int32_t> results;

  static int32_t sample(void* effectRef, int32_t x, int32_t y, const SampleParams*, void* pixel) {
    auto& self = *static_cast<ScriptedSampler*>(effectRef);
    const size_t n = self.calls.size();
    self.calls.push_back({x, y});
    if (!self.writes.empty()) {
      if (const auto& write = self.writes[std::min(n, self.writes.size() - 1)]) *static_cast<Pixel*>(pixel) = *write;
    }
    return self.results.empty() ? 0 : self.results[std::min(n, self.results.size() - 1)];
  }

  void attachTo(TileMapRecord& record) {
    record.effectRef = this;
    record.sampleFn = &ScriptedSampler::sample;
  }
};

struct Image8 {
  int32_t width = 0, height = 0;
  std::vector<Pixel8> pixels;

  Image8(int32_t w, int32_t h, Pixel8 fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  Pixel8& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  const Pixel8& at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool operator==(const Image8&) const = default;
};

// An opaque image whose every pixel differs from its neighbours.
inline Image8 patternImage(int32_t width, int32_t height) {
  Image8 image(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.at(x, y) = {255, uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53), uint8_t(x * y + 7)};
  return image;
}

// Bilinear interpolation over an Image8 (the block's src), pixel centres at whole positions,
// transparent black outside the image. Radii are ignored.
inline int32_t bilinearSampler8(void*, int32_t fx, int32_t fy, const SampleParams* block, void* pixel) {
  const auto& image = *static_cast<const Image8*>(block->src);
  const double x = fx / 65536.0, y = fy / 65536.0;
  const double x0 = std::floor(x), y0 = std::floor(y);
  const double wx = x - x0, wy = y - y0;
  double sum[4] = {};
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const double weight = (dx ? wx : 1 - wx) * (dy ? wy : 1 - wy);
      const double px = x0 + dx, py = y0 + dy;
      if (weight == 0 || px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
      const Pixel8& p = image.at(int32_t(px), int32_t(py));
      sum[0] += weight * p.alpha;
      sum[1] += weight * p.red;
      sum[2] += weight * p.green;
      sum[3] += weight * p.blue;
    }
  auto round8 = [](double v) { return uint8_t(std::lround(v)); };
  *static_cast<Pixel8*>(pixel) = {round8(sum[0]), round8(sum[1]), round8(sum[2]), round8(sum[3])};
  return 0;
}

// Runs a kernel over every pixel of out, as the host's iterator would.
template <typename Kernel>
void renderImage(Kernel kernel, const TileMapRecord& record, Image8& out) {
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x)
      kernel(const_cast<TileMapRecord*>(&record), x, y, nullptr, &out.at(x, y));
}

// Full resolution, square pixels, single-render path.
inline TileRenderInputs fullResolutionInputs(int32_t width, int32_t height, EffectValues params) {
  TileRenderInputs in;
  in.paramValues = params;
  in.inputWidth = width;
  in.inputHeight = height;
  in.layerWidth = width;
  in.layerHeight = height;
  return in;
}

inline TileRenderPlan planWithStandardMaths(const TileRenderInputs& in) {
  return planTileRender(in, standardMathFunctions());
}

}  // namespace tesselon::test
