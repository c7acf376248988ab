/*
 * Computes a test pattern pixel by pixel from the frame size and coordinates alone. The
 * constructor places the panels and the circle as fractions of the frame; pixel() then tries
 * border, lines, checkerboards and circle in that order, and the first match wins. The rest is a
 * hue gradient, whose alpha the right-hand panel replaces.
 */
#include "image_io/pattern_painter.h"

#include <algorithm>
#include <cmath>

namespace tesselon {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

Rgb fromHsv(double hue, double saturation, double value) {
  const double h = (hue - std::floor(hue)) * 6.0;
  // A tiny negative hue can round to exactly 1 after the floor is subtracted, giving h = 6; the
  // min keeps it in sector 5.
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

Panel panelAt(PatternSize size, double left, double top, double right, double bottom) {
  return {int32_t(left * size.width), int32_t(top * size.height), int32_t(right * size.width),
          int32_t(bottom * size.height)};
}

PF_PixelFloat grey(double v) { return {1.0f, float(v), float(v), float(v)}; }

}  // namespace

// The circle's radius is 0.40 of the height or of 42% of the width, whichever is smaller: 1920 x
// 1080 gives 0.40 * 806 = 322.4. The minimum of 1 keeps pixel() from dividing by zero.
PatternPainter::PatternPainter(PatternSize size)
    : size_(size),
      lines_(panelAt(size, 0.03, 0.07, 0.27, 0.47)),
      checkers_(panelAt(size, 0.03, 0.53, 0.27, 0.93)),
      alpha_(panelAt(size, 0.73, 0.07, 0.97, 0.93)),
      zoneCentreX_(0.5 * size.width),
      zoneCentreY_(0.5 * size.height),
      zoneRadius_(std::max(1.0, 0.40 * std::min(size.height, int32_t(0.42 * size.width)))) {}

PF_PixelFloat PatternPainter::pixel(int32_t x, int32_t y) const {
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
  // The colour is not multiplied by the new alpha, so the transparent disc still carries the
  // gradient's colour.
  if (alpha_.contains(x, y)) p.alpha = float(alphaIn(x - alpha_.left, y - alpha_.top));
  return p;
}

PF_PixelFloat PatternPainter::background(int32_t x, int32_t y) const {
  const double u = (x + 0.5) / size_.width;
  const double v = (y + 0.5) / size_.height;
  const Rgb c = fromHsv(u, 0.85, 1.0 - 0.6 * v);
  return {1.0f, float(c.r), float(c.g), float(c.b)};
}

// Top half: vertical lines on the left, horizontal on the right; bottom half diagonals.
PF_PixelFloat PatternPainter::linePixel(int32_t x, int32_t y) const {
  const bool upper = y < lines_.height() / 2;
  bool on = false;
  if (upper) {
    on = x < lines_.width() / 2 ? x % 3 == 0 : y % 3 == 0;
  } else {
    on = (x + y) % 4 == 0 || (x - y + 4 * lines_.height()) % 7 == 0;
  }
  return grey(on ? 1.0 : 0.0);
}

// Three checkerboards side by side: squares of 1, 4 and 16 pixels.
PF_PixelFloat PatternPainter::checkerPixel(int32_t x, int32_t y) const {
  // A panel 460 wide has thirds of 153, so the 16-pixel squares start at x = 306. The max keeps
  // the 1-pixel squares present in a panel under 3 pixels wide.
  const int32_t third = std::max(1, checkers_.width() / 3);
  const int32_t square = x < third ? 1 : x < 2 * third ? 4 : 16;
  const bool dark = ((x / square) + (y / square)) % 2 == 0;
  return grey(dark ? 0.1 : 0.9);
}

// Falling from 1 at the top to 0 at the bottom, with a transparent disc in the middle.
double PatternPainter::alphaIn(int32_t x, int32_t y) const {
  const double cx = 0.5 * alpha_.width(), cy = 0.5 * alpha_.height();
  const double radius = 0.3 * std::min(alpha_.width(), alpha_.height());
  const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  if (dx * dx + dy * dy < radius * radius) return 0.0;
  // Dividing by height - 1 brings the last row to exactly 0; the max avoids a zero divisor when
  // the panel is one row high.
  const double span = std::max(1, alpha_.height() - 1);
  return 1.0 - y / span;
}

}  // namespace tesselon
