#pragma once
// The built-in test pattern's pixels, one at a time in float, without any image library: the
// renderer paints its test pattern image with them, and the WebAssembly module its default
// picture, so that both start from the same pixels. See test_pattern.h for what it shows.
#include <cstdint>

#include "host_interface/pf_basic_types.h"

namespace tesselon {

struct PatternSize {
  int32_t width = 1920;
  int32_t height = 1080;
};

// A rectangle in pixels, [left, right) × [top, bottom), placed by fractions of the size.
struct Panel {
  int32_t left, top, right, bottom;
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};


class PatternPainter {
 public:
  explicit PatternPainter(PatternSize size);

  PF_PixelFloat pixel(int32_t x, int32_t y) const;

 private:
  PF_PixelFloat background(int32_t x, int32_t y) const;
  PF_PixelFloat linePixel(int32_t x, int32_t y) const;
  PF_PixelFloat checkerPixel(int32_t x, int32_t y) const;
  double alphaIn(int32_t x, int32_t y) const;

  PatternSize size_;
  Panel lines_, checkers_, alpha_;
  double zoneCentreX_, zoneCentreY_, zoneRadius_;
};

}  // namespace tesselon
