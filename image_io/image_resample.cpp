/*
 * Resizes in one pass over weights worked out beforehand: boxTaps lists the overlaps once per
 * axis, and resamplePremultiplied multiplies the row and column lists together while summing
 * source pixels, each converted to float and premultiplied before it is weighted.
 */
#include "image_io/image_resample.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "image_io/image_convert.h"

namespace tesselon {
namespace {

struct Tap {
  int32_t source;
  float weight;
};

// For each output position along one axis, the input positions it covers and the
// fraction of the output pixel each covers; weights of one output pixel add up to 1.
std::vector<std::vector<Tap>> boxTaps(int32_t sourceSize, int32_t targetSize) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(targetSize));
  // From 5 pixels to 2 the scale is 2.5: output 0 spans 0 to 2.5 and takes sources 0, 1 and 2 with
  // weights 0.4, 0.4 and 0.2.
  const double scale = double(sourceSize) / double(targetSize);
  for (int32_t t = 0; t < targetSize; ++t) {
    const double begin = t * scale;
    const double end = (t + 1) * scale;
    const int32_t first = int32_t(std::floor(begin));
    // A source pixel that starts exactly at end is left out; the min keeps a rounded-up end inside
    // the source.
    const int32_t last = std::min(sourceSize - 1, int32_t(std::ceil(end)) - 1);
    for (int32_t s = first; s <= last; ++s) {
      const double covered = std::min(end, double(s + 1)) - std::max(begin, double(s));
      if (covered > 0.0) taps[std::size_t(t)].push_back({s, float(covered / scale)});
    }
  }
  return taps;
}

PF_PixelFloat premultiplied(PF_PixelFloat p) { return {p.alpha, p.red * p.alpha, p.green * p.alpha, p.blue * p.alpha}; }

}  // namespace

std::vector<PF_PixelFloat> resamplePremultiplied(const Image& image, int32_t width, int32_t height) {
  assert(!image.empty() && width > 0 && height > 0);
  const auto columns = boxTaps(image.width(), width);
  const auto rows = boxTaps(image.height(), height);
  // The pixels must start at zero, since the loops below only add to them.
  std::vector<PF_PixelFloat> result(std::size_t(width) * std::size_t(height));
  visitPixels(image, [&](auto pixels) {
    for (int32_t y = 0; y < height; ++y) {
      PF_PixelFloat* out = &result[std::size_t(y) * std::size_t(width)];
      for (const Tap& row : rows[std::size_t(y)]) {
        const auto* source = &pixels[std::size_t(row.source) * std::size_t(image.width())];
        for (int32_t x = 0; x < width; ++x) {
          PF_PixelFloat& sum = out[x];
          for (const Tap& column : columns[std::size_t(x)]) {
            const PF_PixelFloat p = premultiplied(toPixelFloat(source[column.source]));
            // The product is the share of the output pixel's area: 0.4 × 0.2 = 0.08.
            const float w = row.weight * column.weight;
            sum.alpha += p.alpha * w;
            sum.red += p.red * w;
            sum.green += p.green * w;
            sum.blue += p.blue * w;
          }
        }
      }
    }
  });
  return result;
}

}  // namespace tesselon
