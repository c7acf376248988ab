/*
 * Draws a synthetic picture of fine lines, checkerboards, concentric rings and an alpha ramp over
 * a colour gradient. Each pixel follows from its coordinates and the image size alone: the painter
 * returns it in float ARGB, and paint converts it to the depth asked for. The panels are placed by
 * fractions of the size, while line spacings and checker squares stay fixed in pixels.
 */
#include "renderer/image_io/test_pattern.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "renderer/image_io/image_convert.h"
#include "renderer/image_io/image_limits.h"

namespace tesselon {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

// Hue counts full turns and wraps: -0.25 acts as 0.75, giving h = 4.5, sector 4, f = 0.5. A tiny
// negative hue can wrap to exactly 1.0; the cap at sector 5 then makes f = 1 and yields the same
// colour as hue 0.
Rgb fromHsv(double hue, double saturation, double value) {
  const double h = (hue - std::floor(hue)) * 6.0;
  const int sector = std::min(int(h), 5);
  const double f = h - sector;
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
  }
}

// A rectangle in pixels, [left, right) × [top, bottom), placed by fractions of the size.
struct Panel {
  int32_t left, top, right, bottom;
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

Panel panelAt(PatternSize size, double left, double top, double right, double bottom) {
  return {int32_t(left * size.width), int32_t(top * size.height), int32_t(right * size.width),
          int32_t(bottom * size.height)};
}

class PatternPainter {
 public:
  // The floor of 1 keeps the zone radius from being a zero divisor in pixel. Above it, the radius
  // is at most 0.40 x 0.42 = 0.168 of the width, so the disc spans 0.332 to 0.668, clear of the
  // panels ending at 0.27 and starting at 0.73.
  explicit PatternPainter(PatternSize size)
      : size_(size),
        lines_(panelAt(size, 0.03, 0.07, 0.27, 0.47)),
        checkers_(panelAt(size, 0.03, 0.53, 0.27, 0.93)),
        alpha_(panelAt(size, 0.73, 0.07, 0.97, 0.93)),
        zoneCentreX_(0.5 * size.width),
        zoneCentreY_(0.5 * size.height),
        zoneRadius_(std::max(1.0, 0.40 * std::min(size.height, int32_t(0.42 * size.width)))) {}

  // The first match wins, so the white frame covers whatever lies beneath it, and an image no more
  // than 2 pixels wide or high is all frame.
  PF_PixelFloat pixel(int32_t x, int32_t y) const {
    if (x == 0 || y == 0 || x == size_.width - 1 || y == size_.height - 1) return grey(1.0);
    if (lines_.contains(x, y)) return linePixel(x - lines_.left, y - lines_.top);
    if (checkers_.contains(x, y)) return checkerPixel(x - checkers_.left, y - checkers_.top);
    const double dx = x + 0.5 - zoneCentreX_;
    const double dy = y + 0.5 - zoneCentreY_;
    const double r2 = dx * dx + dy * dy;
    if (r2 < zoneRadius_ * zoneRadius_) {
      // Phase π r² / (2R): the local frequency r / (2R) reaches 1/2 cycle per pixel at the rim.
      return grey(0.5 + 0.5 * std::cos(kPi * r2 / (2.0 * zoneRadius_)));
    }
    PF_PixelFloat p = background(x, y);
    // Only alpha changes; the colour is not multiplied by it.
    if (alpha_.contains(x, y)) p.alpha = float(alphaIn(x - alpha_.left, y - alpha_.top));
    return p;
  }

 private:
  static PF_PixelFloat grey(double v) { return {1.0f, float(v), float(v), float(v)}; }

  PF_PixelFloat background(int32_t x, int32_t y) const {
    const double u = (x + 0.5) / size_.width;
    const double v = (y + 0.5) / size_.height;
    const Rgb c = fromHsv(u, 0.85, 1.0 - 0.6 * v);
    return {1.0f, float(c.r), float(c.g), float(c.b)};
  }

  // Top half: vertical lines on the left, horizontal on the right; bottom half diagonals.
  PF_PixelFloat linePixel(int32_t x, int32_t y) const {
    const bool upper = y < lines_.height() / 2;
    bool on = false;
    if (upper) {
      on = x < lines_.width() / 2 ? x % 3 == 0 : y % 3 == 0;
    } else {
      // One set of diagonals repeats every 4 pixels along a row, the other, slanting the opposite
      // way, every 7. Adding 4 heights keeps the second dividend positive.
      on = (x + y) % 4 == 0 || (x - y + 4 * lines_.height()) % 7 == 0;
    }
    return grey(on ? 1.0 : 0.0);
  }

  // Three checkerboards side by side: squares of 1, 4 and 16 pixels.
  PF_PixelFloat checkerPixel(int32_t x, int32_t y) const {
    // Squares are counted from the panel's left edge, not from each third's. At width 100 a third
    // is 33, so the first 4-pixel square, number 8, shows just its columns 33 to 35.
    const int32_t third = std::max(1, checkers_.width() / 3);
    const int32_t square = x < third ? 1 : x < 2 * third ? 4 : 16;
    const bool dark = ((x / square) + (y / square)) % 2 == 0;
    return grey(dark ? 0.1 : 0.9);
  }

  // Falling from 1 at the top to 0 at the bottom, with a transparent disc in the middle.
  double alphaIn(int32_t x, int32_t y) const {
    const double cx = 0.5 * alpha_.width(), cy = 0.5 * alpha_.height();
    const double radius = 0.3 * std::min(alpha_.width(), alpha_.height());
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    if (dx * dx + dy * dy < radius * radius) return 0.0;
    // A panel one row high would divide by zero without the floor; its row gets alpha 1.
    const double span = std::max(1, alpha_.height() - 1);
    return 1.0 - y / span;
  }

  PatternSize size_;
  Panel lines_, checkers_, alpha_;
  double zoneCentreX_, zoneCentreY_, zoneRadius_;
};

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
  // Sides below 1 are rejected before the casts, which would turn a negative into a huge number.
  // The product needs 64 bits: 100000 x 100000 is already past 32.
  if (size.width < 1 || size.height < 1 ||
      uint64_t(size.width) * uint64_t(size.height) > kDefaultMaxPixels) {
    return fail("test pattern size " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                " is not between 1 x 1 and " + std::to_string(kDefaultMaxPixels) + " pixels");
  }
  try {
    Image image(size.width, size.height, depth);
    const PatternPainter painter(size);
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
