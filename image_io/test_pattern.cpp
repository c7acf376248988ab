/*
 * Allocates an image of the requested depth and fills it row by row from a PatternPainter. The
 * painter yields each pixel as float whatever the depth, and paint converts it only when storing
 * it. The size is checked before anything is allocated, and a failed allocation comes back as an
 * error, not an exception.
 */
#include "image_io/test_pattern.h"

#include <algorithm>
#include <new>
#include <string>

#include "image_io/image_convert.h"
#include "image_io/image_limits.h"
#include "image_io/pattern_painter.h"

namespace tesselon {
namespace {

template <class P>
void paint(Image& image, const PatternPainter& painter) {
  for (int32_t y = 0; y < image.height(); ++y) {
    std::span<P> row = image.row<P>(y);
    for (int32_t x = 0; x < image.width(); ++x) {
      const PF_PixelFloat p = painter.pixel(x, y);
      if constexpr (std::is_same_v<P, PF_PixelFloat>) {
        row[std::size_t(x)] = p;
      } else if constexpr (std::is_same_v<P, PF_Pixel16>) {
        row[std::size_t(x)] = toPixel16(p);
      } else {
        row[std::size_t(x)] = toPixel8(p);
      }
    }
  }
}

}  // namespace

Expected<Image> makeTestPattern(ImageDepth depth, PatternSize size) {
  // Widening before multiplying keeps the product from wrapping: 65536 x 65536 is 4294967296 here
  // but would be 0 in 32 bits.
  if (size.width < 1 || size.height < 1 ||
      uint64_t(size.width) * uint64_t(size.height) > kDefaultMaxPixels) {
    return fail("test pattern size " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                " is not between 1 x 1 and " + std::to_string(kDefaultMaxPixels) + " pixels");
  }
  try {
    Image image(size.width, size.height, depth);
    const PatternPainter painter(size);
    // The pixel type must agree with the depth the image was made with, as paint views its rows as
    // that type.
    switch (depth) {
      case ImageDepth::Bits8: paint<PF_Pixel8>(image, painter); break;
      case ImageDepth::Bits16: paint<PF_Pixel16>(image, painter); break;
      case ImageDepth::Float: paint<PF_PixelFloat>(image, painter); break;
    }
    return image;
  } catch (const std::bad_alloc&) {
    return fail("not enough memory for a " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                " test pattern");
  }
}

}  // namespace tesselon
