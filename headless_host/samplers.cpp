/*
 * Reads a colour from a pixel world at a 16.16 position, as the nearest pixel, a bilinear mix or
 * the average over a box. Whole coordinates are pixel centres, and everything outside the world
 * counts as transparent. The host callbacks go through sampleCallback, which counts the call, may
 * return an injected error, and then picks sampleNearest or sampleArea; the per-depth sampleArea
 * functions skip that step. Mixed colours are weighted by alpha and divided by the alpha sum, so
 * transparent pixels do not tint the result. Integer depths use exact integer sums, float uses
 * double.
 */
#include "headless_host/samplers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "headless_host/host_callbacks.h"
#include "headless_host/host_code_marker.h"
#include "headless_host/host_context.h"
#include "headless_host/pixel_format.h"

namespace tesselon::headless {
namespace {

constexpr int64_t kOne = 65536;   // 1.0 in 16.16
constexpr int64_t kHalf = 32768;  // 0.5 in 16.16

// Channel traits of the three pixel types: where full is, and how a result is finished.
template <class Pixel>
struct Channels;
template <>
struct Channels<PF_Pixel> {
  using Value = A_u_char;
  static constexpr PixelDepth depth = PixelDepth::Eight;
  static constexpr uint64_t full = 255;
};
template <>
struct Channels<PF_Pixel16> {
  using Value = A_u_short;
  static constexpr PixelDepth depth = PixelDepth::Sixteen;
  static constexpr uint64_t full = 32768;
};
// Float has no full, because its results are not clamped. Code that names full cannot be
// instantiated for this type, hence the if constexpr tests in sampleArea.
template <>
struct Channels<PF_PixelFloat> {
  using Value = A_FpShort;
  static constexpr PixelDepth depth = PixelDepth::Float;
};

// C++ division rounds toward zero, which would put positions just left of a pixel's range into
// that pixel. For a = -1 and b = 65536 the quotient is 0 with remainder -1, so the result becomes
// -1.
int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Steps in bytes, since a row may carry padding, and in 64 bits, so that y * rowbytes cannot
// overflow. The caller must keep y inside the world.
template <class Pixel>
const Pixel* rowOf(const PF_EffectWorld& world, int64_t y) {
  return reinterpret_cast<const Pixel*>(reinterpret_cast<const std::byte*>(world.data) +
                                        y * int64_t{world.rowbytes});
}

// One axis of the filter: the pixels [first, last] that carry weight (before clipping to the
// world), the weights of the two end pixels (every pixel between weighs kOne), and the sum of
// all weights, by which the weights are divided. Weights are lengths in 1/65536 pixel.
struct AxisTaps {
  int64_t first = 0;
  int64_t last = 0;
  int64_t firstWeight = 0;
  int64_t lastWeight = 0;
  int64_t denominator = kOne;

  int64_t weight(int64_t i) const {
    // Tested before last: when the box lies within one pixel both are equal, and firstWeight is
    // then the whole box length.
    if (i == first) return firstWeight;
    if (i == last) return lastWeight;
    return kOne;
  }
};

// radius <= 0: the two pixel centres around pos, weighted by distance.
AxisTaps bilinearTaps(PF_Fixed pos) {
  // For pos = 98304 (1.5), i0 is 1 and f is 32768, so pixels 1 and 2 weigh half each. For -16384
  // (-0.25), i0 is -1 and f is 49152, so pixel 0 weighs three quarters.
  const int64_t p = pos;
  const int64_t i0 = floorDiv(p, kOne);
  const int64_t f = p - i0 * kOne;
  return AxisTaps{i0, i0 + 1, kOne - f, f, kOne};
}

// radius > 0: the box [pos - r, pos + r]; pixel i covers [i - 0.5, i + 0.5).
AxisTaps boxTaps(PF_Fixed pos, PF_Fixed radius) {
  // Uses 64 bits, because pos + radius can pass the PF_Fixed range. With pos 0 and radius 65536,
  // pixels -1, 0 and 1 weigh 32768, 65536 and 32768, which sum to the denominator 131072.
  const int64_t lo = int64_t{pos} - radius;
  const int64_t hi = int64_t{pos} + radius;
  AxisTaps t;
  t.first = floorDiv(lo + kHalf, kOne);
  // The - 1 leaves out a pixel that the box only touches: with hi = 32768, the border between
  // pixels 0 and 1, last is 0.
  t.last = floorDiv(hi + kHalf - 1, kOne);
  t.firstWeight = std::min(hi, t.first * kOne + kHalf) - lo;
  t.lastWeight = hi - std::max(lo, t.last * kOne - kHalf);
  t.denominator = hi - lo;
  return t;
}

// Each axis chooses alone, so a radius on just one axis gives a box there and a bilinear mix on
// the other.
AxisTaps tapsFor(PF_Fixed pos, PF_Fixed radius) { return radius > 0 ? boxTaps(pos, radius) : bilinearTaps(pos); }

template <class Pixel>
Pixel transparent() {
  Pixel p;
  std::memset(&p, 0, sizeof p);
  return p;
}

// Holds the sums over a whole box, which can outgrow 64 bits. __extension__ keeps GCC and Clang
// from warning about the non-standard type.
__extension__ typedef unsigned __int128 Wide;

// numerator / denominator rounded to nearest, halves up, without overflow.
template <class U>
U roundedRatio(U numerator, U denominator) {
  const U q = numerator / denominator;
  const U r = numerator - q * denominator;
  // Compares r with the rest of the denominator instead of doubling it, which could overflow. For
  // 7 / 2, q is 3 and r is 1, so 1 >= 1 rounds up to 4.
  return r >= denominator - r ? q + 1 : q;
}

// alpha = weightedAlpha / 2^32; colour = colour sum / weightedAlpha; all rounded and clamped.
template <class Pixel>
void finishInteger(uint64_t weightedAlpha, const uint64_t colour[3], Pixel* out) {
  using C = Channels<Pixel>;
  using V = typename C::Value;
  if (weightedAlpha == 0) {
    *out = transparent<Pixel>();
    return;
  }
  const uint64_t alpha = (weightedAlpha + (uint64_t{1} << 31)) >> 32;
  out->alpha = V(std::min(alpha, C::full));
  out->red = V(std::min(roundedRatio(colour[0], weightedAlpha), C::full));
  out->green = V(std::min(roundedRatio(colour[1], weightedAlpha), C::full));
  out->blue = V(std::min(roundedRatio(colour[2], weightedAlpha), C::full));
}

// Bilinear at 8 and 16 bits, exactly: the four weights are integers summing to 2^32, so the
// alpha sum and the three alpha-weighted colour sums are exact in 64 bits (even for 16-bit
// values up to 65535), and the divisions round exactly.
template <class Pixel>
void bilinearInteger(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  const int64_t ix = int64_t{x} >> 16;
  const int64_t iy = int64_t{y} >> 16;
  const uint64_t fx = uint64_t(x) & 0xFFFF;
  const uint64_t fy = uint64_t(y) & 0xFFFF;
  // A tap of weight 0 reads the same pixel as its partner, so that a sample on the last row or
  // column stays inside the world.
  const int64_t ix1 = fx != 0 ? ix + 1 : ix;
  const int64_t iy1 = fy != 0 ? iy + 1 : iy;
  const uint64_t wx[2] = {kOne - fx, fx};
  const uint64_t wy[2] = {kOne - fy, fy};
  const Pixel zero = transparent<Pixel>();
  const Pixel* taps[4];
  if (ix >= 0 && iy >= 0 && ix1 < src.width && iy1 < src.height) {
    const Pixel* r0 = rowOf<Pixel>(src, iy);
    const Pixel* r1 = rowOf<Pixel>(src, iy1);
    taps[0] = r0 + ix;
    taps[1] = r0 + ix1;
    taps[2] = r1 + ix;
    taps[3] = r1 + ix1;
    const auto a = taps[0]->alpha;
    // A shared alpha of 0 takes the general path, which returns a transparent pixel whatever the
    // colours are. For other shared alphas this shortcut gives the same rounded result as the
    // general path.
    if (a != 0 && taps[1]->alpha == a && taps[2]->alpha == a && taps[3]->alpha == a) {
      // Equal alphas cancel from the colour ratio: colour = sum(w * c) / 2^32.
      using C = Channels<Pixel>;
      using V = typename C::Value;
      const uint64_t w[4] = {wx[0] * wy[0], wx[1] * wy[0], wx[0] * wy[1], wx[1] * wy[1]};
      auto mix = [&](auto channel) {
        uint64_t s = 0;
        for (int k = 0; k < 4; ++k) s += w[k] * uint64_t(channel(*taps[k]));
        return V(std::min((s + (uint64_t{1} << 31)) >> 32, C::full));
      };
      out->alpha = V(std::min(uint64_t(a), C::full));
      out->red = mix([](const Pixel& p) { return p.red; });
      out->green = mix([](const Pixel& p) { return p.green; });
      out->blue = mix([](const Pixel& p) { return p.blue; });
      return;
    }
  } else {
    // A tap outside points at zero, whose alpha adds nothing while its weight still counts in the
    // 2^32. At x = -0.5 and a whole y beside an opaque 8-bit world, alpha becomes 128 and the
    // colour stays that of the edge pixel.
    auto at = [&](int64_t px, int64_t py) -> const Pixel* {
      if (px < 0 || py < 0 || px >= src.width || py >= src.height) return &zero;
      return rowOf<Pixel>(src, py) + px;
    };
    taps[0] = at(ix, iy);
    taps[1] = at(ix1, iy);
    taps[2] = at(ix, iy1);
    taps[3] = at(ix1, iy1);
  }
  uint64_t weightedAlpha = 0;
  uint64_t colour[3] = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    // The low bit of k picks the column and the high bit the row, matching the order of taps.
    const uint64_t wa = wx[k & 1] * wy[k >> 1] * uint64_t(taps[k]->alpha);
    weightedAlpha += wa;
    colour[0] += wa * taps[k]->red;
    colour[1] += wa * taps[k]->green;
    colour[2] += wa * taps[k]->blue;
  }
  finishInteger(weightedAlpha, colour, out);
}

// Box (or mixed box and bilinear) at 8 and 16 bits, exactly: weights are integer lengths, the
// row sums fit 64 bits per pixel and are gathered in 128 bits, so no world size can overflow.
template <class Pixel>
void boxInteger(const PF_EffectWorld& src, const AxisTaps& tx, const AxisTaps& ty, Pixel* out) {
  using C = Channels<Pixel>;
  using V = typename C::Value;
  // Clips only the loops; the denominators keep their full length, so the part of a box outside
  // the world lowers alpha. A box wholly outside leaves the loops empty and gives a transparent
  // pixel.
  const int64_t x0 = std::max<int64_t>(tx.first, 0);
  const int64_t x1 = std::min<int64_t>(tx.last, int64_t{src.width} - 1);
  const int64_t y0 = std::max<int64_t>(ty.first, 0);
  const int64_t y1 = std::min<int64_t>(ty.last, int64_t{src.height} - 1);
  Wide alpha = 0, red = 0, green = 0, blue = 0;
  for (int64_t py = y0; py <= y1; ++py) {
    const uint64_t wy = uint64_t(ty.weight(py));
    if (wy == 0) continue;
    const Pixel* row = rowOf<Pixel>(src, py);
    Wide a = 0, r = 0, g = 0, b = 0;
    for (int64_t px = x0; px <= x1; ++px) {
      const Pixel& p = row[px];
      const uint64_t wa = uint64_t(tx.weight(px)) * p.alpha;
      a += wa;
      r += wa * p.red;
      g += wa * p.green;
      b += wa * p.blue;
    }
    alpha += a * wy;
    red += r * wy;
    green += g * wy;
    blue += b * wy;
  }
  if (alpha == 0) {
    *out = transparent<Pixel>();
    return;
  }
  const Wide total = Wide(uint64_t(tx.denominator)) * uint64_t(ty.denominator);
  const Wide full = C::full;
  // Alpha is divided by the whole box area, colour only by the alpha sum. A box half over opaque
  // 8-bit pixels and half outside gives alpha 128 and the unchanged opaque colour.
  out->alpha = V(std::min(roundedRatio(alpha, total), full));
  out->red = V(std::min(roundedRatio(red, alpha), full));
  out->green = V(std::min(roundedRatio(green, alpha), full));
  out->blue = V(std::min(roundedRatio(blue, alpha), full));
}

// Float: the same sums in double, neither rounded nor clamped.
void areaFloat(const PF_EffectWorld& src, const AxisTaps& tx, const AxisTaps& ty, PF_PixelFloat* out) {
  const int64_t x0 = std::max<int64_t>(tx.first, 0);
  const int64_t x1 = std::min<int64_t>(tx.last, int64_t{src.width} - 1);
  const int64_t y0 = std::max<int64_t>(ty.first, 0);
  const int64_t y1 = std::min<int64_t>(ty.last, int64_t{src.height} - 1);
  double alpha = 0.0, red = 0.0, green = 0.0, blue = 0.0;
  for (int64_t py = y0; py <= y1; ++py) {
    const double wy = double(ty.weight(py));
    if (wy == 0.0) continue;
    const PF_PixelFloat* row = rowOf<PF_PixelFloat>(src, py);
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
  // The weights are in 1/65536 pixel on each axis, and these denominators take that scale out
  // again: 65536 * 65536 for a bilinear sample. The colour ratios need no such step, as the scale
  // cancels.
  out->alpha = A_FpShort(alpha / (double(tx.denominator) * double(ty.denominator)));
  out->red = A_FpShort(red / alpha);
  out->green = A_FpShort(green / alpha);
  out->blue = A_FpShort(blue / alpha);
}

template <class Pixel>
PF_Err sampleArea(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                  Pixel* out) {
  // The depth test guards the cast in rowOf, since pixels of another size would be read at wrong
  // places. On this error out is left unwritten.
  if (src == nullptr || out == nullptr || depthOfWorld(src) != Channels<Pixel>::depth) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if constexpr (Channels<Pixel>::depth != PixelDepth::Float) {
    // One positive radius is enough to need boxInteger. Float has no such shortcut: its bilinear
    // samples go through areaFloat with two taps on each axis.
    if (xRadius <= 0 && yRadius <= 0) {
      bilinearInteger(*src, x, y, out);
      return PF_Err_NONE;
    }
  }
  if constexpr (Channels<Pixel>::depth == PixelDepth::Float) {
    areaFloat(*src, tapsFor(x, xRadius), tapsFor(y, yRadius), out);
  } else {
    boxInteger(*src, tapsFor(x, xRadius), tapsFor(y, yRadius), out);
  }
  return PF_Err_NONE;
}

template <class Pixel>
PF_Err sampleNearest(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  if (src == nullptr || out == nullptr || depthOfWorld(src) != Channels<Pixel>::depth) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  // Ties go to the higher pixel: 98304 (1.5) reads pixel 2 and -32768 (-0.5) reads pixel 0. The
  // pixel is copied as it is, so unlike in the mixing samplers its colour survives an alpha of 0.
  const int64_t ix = floorDiv(int64_t{x} + kHalf, kOne);
  const int64_t iy = floorDiv(int64_t{y} + kHalf, kOne);
  if (ix < 0 || iy < 0 || ix >= src->width || iy >= src->height) {
    *out = transparent<Pixel>();
  } else {
    *out = rowOf<Pixel>(*src, iy)[ix];
  }
  return PF_Err_NONE;
}

enum class SampleKind { Nearest, Subpixel, Area };

// The host callback around a sampler: counts the call and applies the sampler fault when the
// reference is this host's.
template <SampleKind kind, class Pixel>
PF_Err sampleCallback(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, Pixel* dst) {
  HostCodeScope hostCode;
  if (HostContext* host = HostContext::fromEffectRef(effect_ref)) {
    // Counting and the fault come before the params test, so a call with null params is counted
    // too, and an injected error leaves dst unwritten.
    host->log.countSample(Channels<Pixel>::depth);
    if (const auto error = host->faults.samplerOutcome()) return *error;
  }
  if (params == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  switch (kind) {
    case SampleKind::Nearest: return sampleNearest(params->src, x, y, dst);
    // Passes zero radii to get the bilinear mix; those in params are ignored.
    case SampleKind::Subpixel: return sampleArea(params->src, x, y, 0, 0, dst);
    case SampleKind::Area: return sampleArea(params->src, x, y, params->x_radius, params->y_radius, dst);
  }
  return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

// Sampling without an effect reference: no call is counted and no fault applied, so an error can
// come only from the argument test in sampleArea.
PF_Err sampleArea8(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                   PF_Pixel* out) {
  return sampleArea(src, x, y, xRadius, yRadius, out);
}
PF_Err sampleArea16(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                    PF_Pixel16* out) {
  return sampleArea(src, x, y, xRadius, yRadius, out);
}
PF_Err sampleAreaFloat(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                       PF_PixelFloat* out) {
  return sampleArea(src, x, y, xRadius, yRadius, out);
}

namespace callbacks {

// The type of dst selects Pixel, so only the kind is named here. The source world must have the
// same depth, or the call returns PF_Err_BAD_CALLBACK_PARAM.
PF_Err nnSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst) {
  return sampleCallback<SampleKind::Nearest>(effect_ref, x, y, params, dst);
}
PF_Err subpixelSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst) {
  return sampleCallback<SampleKind::Subpixel>(effect_ref, x, y, params, dst);
}
PF_Err areaSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst) {
  return sampleCallback<SampleKind::Area>(effect_ref, x, y, params, dst);
}
PF_Err nnSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst) {
  return sampleCallback<SampleKind::Nearest>(effect_ref, x, y, params, dst);
}
PF_Err subpixelSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst) {
  return sampleCallback<SampleKind::Subpixel>(effect_ref, x, y, params, dst);
}
PF_Err areaSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst) {
  return sampleCallback<SampleKind::Area>(effect_ref, x, y, params, dst);
}
PF_Err nnSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_PixelFloat* dst) {
  return sampleCallback<SampleKind::Nearest>(effect_ref, x, y, params, dst);
}
PF_Err subpixelSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                           PF_PixelFloat* dst) {
  return sampleCallback<SampleKind::Subpixel>(effect_ref, x, y, params, dst);
}
PF_Err areaSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                       PF_PixelFloat* dst) {
  return sampleCallback<SampleKind::Area>(effect_ref, x, y, params, dst);
}

}  // namespace callbacks
}  // namespace tesselon::headless
