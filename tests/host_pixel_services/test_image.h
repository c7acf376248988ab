#pragma once
// Small fixtures for the pixel-service tests: an image owning its pixels (with row padding that
// shows stray writes), varied patterns, and an independent reference of the area sampler
// computed pixel by pixel from coverage.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host_interface/ae_effect.h"
#include "host_pixel_services/pixel_buffer.h"

namespace tesselon::pixel_services::testing {

template <class Pixel>
class TestImage {
 public:
  static constexpr std::byte kPaddingByte{0xA5};

  // Pixels start transparent black; every row ends in rowPadding bytes of kPaddingByte.
  TestImage(int32_t width, int32_t height, int32_t rowPadding = 0)
      : width_(width), height_(height), rowBytes_(int64_t{width} * int64_t(sizeof(Pixel)) + rowPadding),
        storage_(size_t(rowBytes_ * height) + 1, std::byte{0}) {
    for (int32_t y = 0; y < height; ++y) {
      std::memset(storage_.data() + y * rowBytes_ + int64_t{width} * int64_t(sizeof(Pixel)), int(kPaddingByte),
                  size_t(rowPadding));
    }
  }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  PixelBuffer<Pixel> buffer() { return PixelBuffer<Pixel>{storage_.data(), width_, height_, rowBytes_}; }
  const PixelBuffer<Pixel> buffer() const { return const_cast<TestImage*>(this)->buffer(); }
  Pixel& at(int32_t x, int32_t y) { return buffer().row(y)[x]; }
  const Pixel& at(int32_t x, int32_t y) const { return buffer().row(y)[x]; }
  std::byte* row(int32_t y) { return storage_.data() + y * rowBytes_; }

  // Every byte of every pixel set to value (the padding kept).
  void setBytes(int value) {
    for (int32_t y = 0; y < height_; ++y) std::memset(row(y), value, size_t(width_) * sizeof(Pixel));
  }
  bool pixelBytesAre(int32_t x, int32_t y, std::byte value) const {
    const auto* p = reinterpret_cast<const std::byte*>(&at(x, y));
    return std::all_of(p, p + sizeof(Pixel), [value](std::byte b) { return b == value; });
  }
  bool paddingUntouched() const {
    for (int32_t y = 0; y < height_; ++y) {
      const std::byte* r = storage_.data() + y * rowBytes_;
      for (int64_t i = int64_t{width_} * int64_t(sizeof(Pixel)); i < rowBytes_; ++i) {
        if (r[i] != kPaddingByte) return false;
      }
    }
    return true;
  }
  bool samePixels(const TestImage& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    for (int32_t y = 0; y < height_; ++y) {
      if (std::memcmp(&at(0, y), &other.at(0, y), size_t(width_) * sizeof(Pixel)) != 0) return false;
    }
    return true;
  }

 private:
  int32_t width_;
  int32_t height_;
  int64_t rowBytes_;
  std::vector<std::byte> storage_;
};

template <class Pixel>
bool samePixel(const Pixel& a, const Pixel& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A deterministic pattern with alphas from 0 to full and colours that differ per channel.
inline void fillPattern(TestImage<PF_Pixel>& image) {
  for (int32_t y = 0; y < image.height(); ++y) {
    for (int32_t x = 0; x < image.width(); ++x) {
      const uint32_t h = uint32_t(x * 73 + y * 151 + x * y * 17);
      const A_u_char alpha = (x + y) % 5 == 0 ? 0 : (x + 2 * y) % 3 == 0 ? 255 : A_u_char(h * 37 % 256);
      image.at(x, y) = PF_Pixel{alpha, A_u_char(h % 256), A_u_char(h * 7 % 256), A_u_char(h * 13 % 256)};
    }
  }
}

inline void fillPattern(TestImage<PF_Pixel16>& image) {
  for (int32_t y = 0; y < image.height(); ++y) {
    for (int32_t x = 0; x < image.width(); ++x) {
      const uint32_t h = uint32_t(x * 7919 + y * 104729 + x * y * 31);
      const A_u_short alpha = (x + y) % 5 == 0 ? 0 : (x + 2 * y) % 3 == 0 ? 32768 : A_u_short(h * 37 % 32769);
      image.at(x, y) = PF_Pixel16{alpha, A_u_short(h % 32769), A_u_short(h * 7 % 32769), A_u_short(h * 13 % 32769)};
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
__extension__ typedef unsigned __int128 Wide;
inline uint64_t roundHalfUp(Wide n, Wide d) { return uint64_t((2 * n + d) / (2 * d)); }

// The reference sample at 8 or 16 bits: every pixel of the image weighs by its coverage;
// outside pixels add weight but no alpha. Exact integer arithmetic.
template <class Pixel>
Pixel referenceSample(const TestImage<Pixel>& image, int64_t x, int64_t y, int64_t rx, int64_t ry, uint64_t full) {
  Wide alpha = 0, red = 0, green = 0, blue = 0;
  int64_t totalX = 65536, totalY = 65536;
  for (int32_t py = 0; py < image.height(); ++py) {
    const AxisWeight wy = axisWeight(y, ry, py);
    totalY = wy.total;
    for (int32_t px = 0; px < image.width(); ++px) {
      const AxisWeight wx = axisWeight(x, rx, px);
      totalX = wx.total;
      const Pixel& p = image.at(px, py);
      const Wide wa = Wide(wx.weight * wy.weight) * p.alpha;
      alpha += wa;
      red += wa * p.red;
      green += wa * p.green;
      blue += wa * p.blue;
    }
  }
  if (image.height() == 0 || image.width() == 0) {
    totalX = axisWeight(x, rx, 0).total;
    totalY = axisWeight(y, ry, 0).total;
  }
  Pixel out{};
  if (alpha == 0) return out;
  using V = decltype(out.alpha);
  out.alpha = V(std::min(roundHalfUp(alpha, Wide(totalX) * uint64_t(totalY)), full));
  out.red = V(std::min(roundHalfUp(red, alpha), full));
  out.green = V(std::min(roundHalfUp(green, alpha), full));
  out.blue = V(std::min(roundHalfUp(blue, alpha), full));
  return out;
}

// The float bilinear sample in its straightforward form: the pixel centres around the position
// weighted by distance, in double; a tap outside the image, or a row of weight 0, is left out.
// Sums start at 0.0 and grow tap by tap, row by row, in this order.
inline PF_PixelFloat referenceBilinearFloat(const TestImage<PF_PixelFloat>& image, int32_t x, int32_t y) {
  const int64_t ix = x >> 16, iy = y >> 16;
  const int64_t fx = x & 0xFFFF, fy = y & 0xFFFF;
  const double wx[2] = {double(65536 - fx), double(fx)};
  const double wy[2] = {double(65536 - fy), double(fy)};
  double alpha = 0.0, red = 0.0, green = 0.0, blue = 0.0;
  for (int j = 0; j < 2; ++j) {
    const int64_t py = iy + j;
    if (py < 0 || py >= image.height() || wy[j] == 0.0) continue;
    double a = 0.0, r = 0.0, g = 0.0, b = 0.0;
    for (int i = 0; i < 2; ++i) {
      const int64_t px = ix + i;
      if (px < 0 || px >= image.width()) continue;
      const PF_PixelFloat& p = image.at(int32_t(px), int32_t(py));
      const double wa = wx[i] * double(p.alpha);
      a += wa;
      r += wa * double(p.red);
      g += wa * double(p.green);
      b += wa * double(p.blue);
    }
    alpha += wy[j] * a;
    red += wy[j] * r;
    green += wy[j] * g;
    blue += wy[j] * b;
  }
  if (alpha == 0.0) return PF_PixelFloat{0.0f, 0.0f, 0.0f, 0.0f};
  return PF_PixelFloat{float(alpha / (65536.0 * 65536.0)), float(red / alpha), float(green / alpha),
                       float(blue / alpha)};
}

}  // namespace tesselon::pixel_services::testing
