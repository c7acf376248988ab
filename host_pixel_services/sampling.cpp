#include "host_pixel_services/sampling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "host_pixel_services/area_taps.h"

namespace tesselon::pixel_services {
namespace {

constexpr int64_t kOne = kFixedOne;
constexpr int64_t kHalf = kFixedHalf;

template <class Pixel>
using Channels = detail::IntegerChannels<Pixel>;

AxisTaps tapsFor(PF_Fixed pos, PF_Fixed radius) { return axisTapsFor(pos, radius); }

template <class Pixel>
Pixel transparent() {
  Pixel p;
  std::memset(&p, 0, sizeof p);
  return p;
}

__extension__ typedef unsigned __int128 Wide;

// numerator / denominator rounded to nearest, halves up, for 128-bit sums, with 64-bit
// division whenever both fit in 64 bits.
Wide roundedRatioWide(Wide numerator, Wide denominator) {
  if (((numerator | denominator) >> 64) == 0) {
    return detail::roundedQuotient(uint64_t(numerator), uint64_t(denominator));
  }
  const Wide q = numerator / denominator;
  const Wide r = numerator - q * denominator;
  return r >= denominator - r ? q + 1 : q;
}

// One row's sums of weight x alpha and weight x alpha x colour. The weights of a row add up to
// at most the box's length 2r < 2^32, so even 16-bit values of 65535 keep them below 2^64.
struct RowSums {
  uint64_t alpha = 0, red = 0, green = 0, blue = 0;
};

template <class Pixel>
RowSums rowSums(const Pixel* row, int64_t x0, int64_t x1, const AxisTaps& tx) {
  RowSums s;
  for (int64_t px = x0; px <= x1; ++px) {
    const Pixel& p = row[px];
    const uint64_t wa = uint64_t(tx.weight(px)) * p.alpha;
    s.alpha += wa;
    s.red += wa * p.red;
    s.green += wa * p.green;
    s.blue += wa * p.blue;
  }
  return s;
}

// numerator / denominator rounded to nearest, halves up: the sums' two widths.
inline uint64_t roundedRatio(uint64_t numerator, uint64_t denominator) {
  return detail::roundedQuotient(numerator, denominator);
}
inline Wide roundedRatio(Wide numerator, Wide denominator) { return roundedRatioWide(numerator, denominator); }

// Whether a box's sums all fit 64 bits. Every pixel's term is wx x wy x alpha x colour with
// alpha and colour at most the channel's largest value m, and the weights of the clipped box
// add up to at most tx.denominator x ty.denominator (each axis's weights add up to its
// denominator before clipping). So every sum is at most Dx x Dy x m^2, which fits when
// Dx <= floor(floor((2^64 - 1) / m^2) / Dy). At 8 bits that takes boxes up to 2^24 (in 1/65536
// pixel, 256 pixels) on both axes, and at 16 bits the bilinear axes, which covers the area
// boxes of every scale but the smallest; the rest are summed in 128 bits. Both give the same
// exact integers, so the same results: 64 bits only cost less where 128-bit products are
// emulated (WebAssembly).
template <class Pixel>
bool sumsFit64Bits(const AxisTaps& tx, const AxisTaps& ty) {
  constexpr uint64_t largest = std::numeric_limits<typename Channels<Pixel>::Value>::max();
  constexpr uint64_t limit = std::numeric_limits<uint64_t>::max() / (largest * largest);
  return uint64_t(tx.denominator) <= limit / uint64_t(ty.denominator);
}

// Box (or mixed box and bilinear) at 8 and 16 bits, exactly: weights are integer lengths, row
// sums fit 64 bits and the weighted rows are gathered in Sum (64 bits where sumsFit64Bits
// allows it, else 128), so nothing can overflow.
template <class Sum, class Pixel>
void boxIntegerIn(const PixelBuffer<Pixel>& src, const AxisTaps& tx, const AxisTaps& ty, Pixel* out) {
  using C = Channels<Pixel>;
  using V = typename C::Value;
  const int64_t x0 = std::max<int64_t>(tx.first, 0);
  const int64_t x1 = std::min<int64_t>(tx.last, int64_t{src.width} - 1);
  const int64_t y0 = std::max<int64_t>(ty.first, 0);
  const int64_t y1 = std::min<int64_t>(ty.last, int64_t{src.height} - 1);
  Sum alpha = 0, red = 0, green = 0, blue = 0;
  for (int64_t py = y0; py <= y1; ++py) {
    const uint64_t wy = uint64_t(ty.weight(py));
    if (wy == 0) continue;
    const Pixel* row = src.row(py);
    const RowSums sums = rowSums(row, x0, x1, tx);
    alpha += Sum(sums.alpha) * wy;
    red += Sum(sums.red) * wy;
    green += Sum(sums.green) * wy;
    blue += Sum(sums.blue) * wy;
  }
  if (alpha == 0) {
    *out = transparent<Pixel>();
    return;
  }
  const Sum total = Sum(uint64_t(tx.denominator)) * uint64_t(ty.denominator);
  const Sum full = C::full;
  out->alpha = V(std::min(roundedRatio(alpha, total), full));
  out->red = V(std::min(roundedRatio(red, alpha), full));
  out->green = V(std::min(roundedRatio(green, alpha), full));
  out->blue = V(std::min(roundedRatio(blue, alpha), full));
}

template <class Pixel>
void boxInteger(const PixelBuffer<Pixel>& src, const AxisTaps& tx, const AxisTaps& ty, Pixel* out) {
  if (sumsFit64Bits<Pixel>(tx, ty)) {
    boxIntegerIn<uint64_t>(src, tx, ty, out);
  } else {
    boxIntegerIn<Wide>(src, tx, ty, out);
  }
}

// Float: the same sums in double, neither rounded nor clamped.
void areaFloat(const PixelBuffer<PF_PixelFloat>& src, const AxisTaps& tx, const AxisTaps& ty, PF_PixelFloat* out) {
  const int64_t x0 = std::max<int64_t>(tx.first, 0);
  const int64_t x1 = std::min<int64_t>(tx.last, int64_t{src.width} - 1);
  const int64_t y0 = std::max<int64_t>(ty.first, 0);
  const int64_t y1 = std::min<int64_t>(ty.last, int64_t{src.height} - 1);
  double alpha = 0.0, red = 0.0, green = 0.0, blue = 0.0;
  for (int64_t py = y0; py <= y1; ++py) {
    const double wy = double(ty.weight(py));
    if (wy == 0.0) continue;
    const PF_PixelFloat* row = src.row(py);
    double a = 0.0, r = 0.0, g = 0.0, b = 0.0;
    for (int64_t px = x0; px <= x1; ++px) {
      const PF_PixelFloat& p = row[px];
      const double wa = double(tx.weight(px)) * double(p.alpha);
      a += wa;
      r += wa * double(p.red);
      g += wa * double(p.green);
      b += wa * double(p.blue);
    }
    alpha += wy * a;
    red += wy * r;
    green += wy * g;
    blue += wy * b;
  }
  if (alpha == 0.0) {
    *out = transparent<PF_PixelFloat>();
    return;
  }
  out->alpha = A_FpShort(alpha / (double(tx.denominator) * double(ty.denominator)));
  out->red = A_FpShort(red / alpha);
  out->green = A_FpShort(green / alpha);
  out->blue = A_FpShort(blue / alpha);
}

}  // namespace

template <class Pixel>
void sampleNearest(const PixelBuffer<Pixel>& src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  const int64_t ix = floorToPixel(int64_t{x} + kHalf);
  const int64_t iy = floorToPixel(int64_t{y} + kHalf);
  if (ix < 0 || iy < 0 || ix >= src.width || iy >= src.height) {
    *out = transparent<Pixel>();
  } else {
    *out = src.row(iy)[ix];
  }
}

template <class Pixel>
void sampleBox(const PixelBuffer<Pixel>& src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
               Pixel* out) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    areaFloat(src, tapsFor(x, xRadius), tapsFor(y, yRadius), out);
  } else {
    boxInteger(src, tapsFor(x, xRadius), tapsFor(y, yRadius), out);
  }
}

// areaFloat for two taps per axis, unrolled, with the same operations in the same order (so the
// same values, also for infinities and signed zeros).
void detail::bilinearFloatEdge(const PixelBuffer<PF_PixelFloat>& src, PF_Fixed x, PF_Fixed y, PF_PixelFloat* out) {
  const int64_t ix = x >> 16;
  const int64_t iy = y >> 16;
  const int64_t fx = int64_t(uint32_t(x) & 0xFFFF);
  const int64_t fy = int64_t(uint32_t(y) & 0xFFFF);
  const double wx[2] = {double(kOne - fx), double(fx)};
  const double wy[2] = {double(kOne - fy), double(fy)};
  const bool column[2] = {ix >= 0 && ix < src.width, ix + 1 >= 0 && ix + 1 < src.width};
  double alpha = 0.0, red = 0.0, green = 0.0, blue = 0.0;
  for (int j = 0; j < 2; ++j) {
    const int64_t py = iy + j;
    if (py < 0 || py >= src.height || wy[j] == 0.0) continue;
    const PF_PixelFloat* row = src.row(py);
    double a = 0.0, r = 0.0, g = 0.0, b = 0.0;
    for (int i = 0; i < 2; ++i) {
      if (!column[i]) continue;
      const PF_PixelFloat& p = row[ix + i];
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
  if (alpha == 0.0) {
    *out = transparent<PF_PixelFloat>();
    return;
  }
  out->alpha = A_FpShort(alpha / (double(kOne) * double(kOne)));
  out->red = A_FpShort(red / alpha);
  out->green = A_FpShort(green / alpha);
  out->blue = A_FpShort(blue / alpha);
}

#define TESSELON_SAMPLERS_FOR(Pixel)                                                                  \
  template void sampleNearest(const PixelBuffer<Pixel>&, PF_Fixed, PF_Fixed, Pixel*);                  \
  template void sampleBox(const PixelBuffer<Pixel>&, PF_Fixed, PF_Fixed, PF_Fixed, PF_Fixed, Pixel*);
TESSELON_SAMPLERS_FOR(PF_Pixel)
TESSELON_SAMPLERS_FOR(PF_Pixel16)
TESSELON_SAMPLERS_FOR(PF_PixelFloat)
#undef TESSELON_SAMPLERS_FOR

}  // namespace tesselon::pixel_services
