#pragma once
// The bilinear samplers' bodies, inline so that a host's sampler callback compiles into one
// function with them. Included by sampling.h; see there for what a sample is.
//
// A sample whose four taps lie inside the buffer (the interior case) runs without a branch that
// depends on the pixels: equal, unequal and zero alphas take the same instructions. Samples
// near or past the edges take the taps one by one in a function of their own.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/bit_cast.h"
#include "host_interface/ae_effect.h"
#include "host_pixel_services/pixel_buffer.h"

// The 8-bit and float samples take SSE2 where the processor has it. Where SSE2 is emulated on
// WebAssembly's SIMD, the scalar forms below are faster (draft frames about 7 % in interleaved
// runs), so the WebAssembly build takes them unless TESSELON_WASM_SSE2_SAMPLING asks for the
// SSE2 forms, to compare the two.
#if defined(__SSE2__) && (!defined(__wasm__) || defined(TESSELON_WASM_SSE2_SAMPLING))
#define TESSELON_SSE2_SAMPLING 1
#include "engine/truncation_sse2.h"
#endif

namespace tesselon::pixel_services::detail {

template <class Pixel>
struct IntegerChannels;
template <>
struct IntegerChannels<PF_Pixel> {
  using Value = A_u_char;
  static constexpr uint64_t full = 255;
};
template <>
struct IntegerChannels<PF_Pixel16> {
  using Value = A_u_short;
  static constexpr uint64_t full = 32768;
};

// numerator / denominator rounded to nearest, halves up, exactly (denominator > 0). The
// hardware's integer division is no branch, and on current processors cheaper than a double
// estimate with an exact check.
inline uint64_t roundedQuotient(uint64_t numerator, uint64_t denominator) {
  const uint64_t q = numerator / denominator;
  const uint64_t r = numerator - q * denominator;
  return q + uint64_t(r >= denominator - r);
}

// The four taps of a bilinear sample, by address. A tap of weight 0 reads the same pixel as its
// partner, so that a sample on the last row or column needs no pixel beyond the buffer.
template <class Pixel>
struct BilinearTaps {
  const Pixel* p00;
  const Pixel* p10;
  const Pixel* p01;
  const Pixel* p11;
};

// The taps one by one into edge, transparent outside the buffer.
template <class Pixel>
[[gnu::noinline]] BilinearTaps<Pixel> edgeTaps(const PixelBuffer<Pixel>& src, int64_t ix, int64_t iy, int64_t ix1,
                                               int64_t iy1, Pixel (&edge)[4]) {
  auto at = [&src](int64_t px, int64_t py) {
    if (px < 0 || py < 0 || px >= src.width || py >= src.height) return Pixel{};
    return src.row(py)[px];
  };
  edge[0] = at(ix, iy);
  edge[1] = at(ix1, iy);
  edge[2] = at(ix, iy1);
  edge[3] = at(ix1, iy1);
  return BilinearTaps<Pixel>{&edge[0], &edge[1], &edge[2], &edge[3]};
}

// The taps of the sample at (x, y): in the buffer where all four lie inside, else copies in edge.
template <class Pixel>
[[gnu::always_inline]] inline BilinearTaps<Pixel> bilinearTaps(const PixelBuffer<Pixel>& src, int64_t ix, int64_t iy, uint64_t fx,
                                        uint64_t fy, Pixel (&edge)[4]) {
  const int64_t ix1 = ix + (fx != 0);
  const int64_t iy1 = iy + (fy != 0);
  if (ix >= 0 && iy >= 0 && ix1 < src.width && iy1 < src.height) [[likely]] {
    const Pixel* r0 = src.row(iy);
    const Pixel* r1 = src.row(iy1);
    return BilinearTaps<Pixel>{r0 + ix, r0 + ix1, r1 + ix, r1 + ix1};
  }
  return edgeTaps(src, ix, iy, ix1, iy1, edge);
}

// Bilinear at 8 and 16 bits, exactly: the four weights are integers summing to 2^32, so the
// alpha sum (below 2^48) and the three alpha-weighted colour sums (below 2^64, even for 16-bit
// values up to 65535) are exact, and each colour is their ratio rounded exactly. Where the
// alphas are equal this is sum(w * c) / 2^32 rounded, as the alphas cancel; where all are 0
// the sample is transparent black.
template <class Pixel>
[[gnu::always_inline]] inline void bilinearInteger(const PixelBuffer<Pixel>& src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  using C = IntegerChannels<Pixel>;
  using V = typename C::Value;
  constexpr uint64_t kOne = 65536;
  const int64_t ix = x >> 16;  // floor
  const int64_t iy = y >> 16;
  const uint64_t fx = uint32_t(x) & 0xFFFF;
  const uint64_t fy = uint32_t(y) & 0xFFFF;
  Pixel edge[4];
  const BilinearTaps<Pixel> t = bilinearTaps(src, ix, iy, fx, fy, edge);
#if defined(TESSELON_SSE2_SAMPLING)
  if constexpr (std::is_same_v<Pixel, PF_Pixel>) {
    mixEightBit(t, fx, fy, out);
    return;
  }
#endif
  const uint64_t w00 = (kOne - fx) * (kOne - fy);
  const uint64_t w10 = fx * (kOne - fy);
  const uint64_t w01 = (kOne - fx) * fy;
  const uint64_t w11 = fx * fy;
  // Four taps of one alpha A other than 0 (an opaque picture, away from its edges): each colour
  // ratio is A sum(w c) / (A 2^32), the same number as sum(w c) / 2^32, whose rounding (halves
  // up) is a shift; the alpha sum is A 2^32, which rounds to A. No division then.
  const auto alpha = t.p00->alpha;
  if (alpha != 0 && t.p10->alpha == alpha && t.p01->alpha == alpha && t.p11->alpha == alpha) {
    auto mixOpaque = [&](uint64_t c00, uint64_t c10, uint64_t c01, uint64_t c11) {
      return V(std::min((w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11 + (uint64_t{1} << 31)) >> 32, C::full));
    };
    out->alpha = V(std::min(uint64_t(alpha), C::full));
    out->red = mixOpaque(t.p00->red, t.p10->red, t.p01->red, t.p11->red);
    out->green = mixOpaque(t.p00->green, t.p10->green, t.p01->green, t.p11->green);
    out->blue = mixOpaque(t.p00->blue, t.p10->blue, t.p01->blue, t.p11->blue);
    return;
  }
  const uint64_t a00 = w00 * t.p00->alpha, a10 = w10 * t.p10->alpha, a01 = w01 * t.p01->alpha,
                 a11 = w11 * t.p11->alpha;
  const uint64_t weightedAlpha = a00 + a10 + a01 + a11;
  // With no alpha every colour sum is 0 too; a denominator of 1 then gives 0 without a branch.
  const uint64_t denominator = weightedAlpha | uint64_t(weightedAlpha == 0);
  auto mix = [&](uint64_t c00, uint64_t c10, uint64_t c01, uint64_t c11) {
    return V(std::min(roundedQuotient(a00 * c00 + a10 * c10 + a01 * c01 + a11 * c11, denominator), C::full));
  };
  out->alpha = V(std::min((weightedAlpha + (uint64_t{1} << 31)) >> 32, C::full));
  out->red = mix(t.p00->red, t.p10->red, t.p01->red, t.p11->red);
  out->green = mix(t.p00->green, t.p10->green, t.p01->green, t.p11->green);
  out->blue = mix(t.p00->blue, t.p10->blue, t.p01->blue, t.p11->blue);
}

#if defined(TESSELON_SSE2_SAMPLING)
// The same 8-bit arithmetic in double, two channels at a time. At 8 bits every product and sum
// above is an integer below 2^48, so exact in double, and the quotient needs no correction: a
// ratio n / d (d < 2^40, at most 255) lies at least 1 / (2d) > 2^-41 from the nearest half
// unless it is one, while the correctly rounded division and the added 0.5 err by less than
// 2^-44 together; an exact half stays exact.
[[gnu::always_inline]] inline void mixEightBit(const BilinearTaps<PF_Pixel>& t, uint64_t fx, uint64_t fy, PF_Pixel* out) {
  const double gx = double(65536 - fx), hx = double(fx), gy = double(65536 - fy), hy = double(fy);
  __m128d low = _mm_setzero_pd();   // (sum w * alpha, sum w * alpha * red)
  __m128d high = _mm_setzero_pd();  // (sum w * alpha * green, sum w * alpha * blue)
  auto add = [&](const PF_Pixel* p, double w) {
    uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    const __m128i zero = _mm_setzero_si128();
    const __m128i channels = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bits)), zero), zero);
    const __m128d alphaRed = _mm_cvtepi32_pd(channels);
    const __m128d greenBlue = _mm_cvtepi32_pd(_mm_shuffle_epi32(channels, _MM_SHUFFLE(3, 2, 3, 2)));
    const double weightedAlpha = w * _mm_cvtsd_f64(alphaRed);
    low = _mm_add_pd(low, _mm_mul_pd(_mm_set_pd(weightedAlpha, w), alphaRed));
    high = _mm_add_pd(high, _mm_mul_pd(_mm_set1_pd(weightedAlpha), greenBlue));
  };
  add(t.p00, gx * gy);
  add(t.p10, hx * gy);
  add(t.p01, gx * hy);
  add(t.p11, hx * hy);
  // Alpha is its sum / 2^32 (exact); a zero alpha sum has zero colour sums, which a divisor of 1
  // turns into 0 without a branch.
  const __m128d divisor = _mm_max_sd(_mm_unpacklo_pd(low, low), _mm_set_sd(1.0));
  const __m128d alphaDivisors = _mm_shuffle_pd(_mm_set_sd(4294967296.0), divisor, 0);
  const __m128d colourDivisors = _mm_unpacklo_pd(divisor, divisor);
  const __m128d half = _mm_set1_pd(0.5), full = _mm_set1_pd(255.0);
  const __m128i lowRounded = truncatedToInt32(_mm_min_pd(_mm_add_pd(_mm_div_pd(low, alphaDivisors), half), full));
  const __m128i highRounded = truncatedToInt32(_mm_min_pd(_mm_add_pd(_mm_div_pd(high, colourDivisors), half), full));
  const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(lowRounded, highRounded), _mm_setzero_si128());
  const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  std::memcpy(out, &packed, sizeof packed);
}
#endif

// Float bilinear near and past the edges: each tap inside the buffer adds weight x alpha and
// weight x alpha x colour, row by row, in double; rows of weight 0 are left out. Out of line.
void bilinearFloatEdge(const PixelBuffer<PF_PixelFloat>& src, PF_Fixed x, PF_Fixed y, PF_PixelFloat* out);

// x where keep is true, +0.0 where it is false, by a mask rather than a branch.
inline double keptOrZero(double x, bool keep) {
  return bitCast<double>(bitCast<uint64_t>(x) & (uint64_t{0} - uint64_t(keep)));
}
inline float keptOrZero(float x, bool keep) {
  return bitCast<float>(bitCast<uint32_t>(x) & (uint32_t{0} - uint32_t(keep)));
}

// Float bilinear: the same operations in the same order as bilinearFloatEdge (so the same
// values, also for infinities, NaN and signed zeros). Where fy is 0 the second row's terms are
// masked to +0.0 instead of being left out: adding +0.0 to a sum that began as 0.0 + x changes
// nothing, as such a sum is never -0.0. Zero alpha gives transparent black by a mask as well.
[[gnu::always_inline]] inline void bilinearFloat(const PixelBuffer<PF_PixelFloat>& src, PF_Fixed x, PF_Fixed y, PF_PixelFloat* out) {
  const int64_t ix = x >> 16;
  const int64_t iy = y >> 16;
  const int64_t fx = int64_t(uint32_t(x) & 0xFFFF);
  const int64_t fy = int64_t(uint32_t(y) & 0xFFFF);
  const int64_t iy1 = iy + (fy != 0);
  if (!(ix >= 0 && iy >= 0 && ix + 1 < src.width && iy1 < src.height)) [[unlikely]] {
    bilinearFloatEdge(src, x, y, out);
    return;
  }
  const double wx0 = double(65536 - fx), wx1 = double(fx);
  const double wy0 = double(65536 - fy), wy1 = double(fy);
  const PF_PixelFloat* r0 = src.row(iy) + ix;
  const PF_PixelFloat* r1 = src.row(iy1) + ix;
  const bool second = fy != 0;
#if defined(TESSELON_SSE2_SAMPLING)
  // Two channels per register, (alpha, red) and (green, blue); each lane does exactly the
  // scalar operations below.
  struct Sums {
    __m128d alphaRed, greenBlue;
  };
  auto rowSums = [&](const PF_PixelFloat* p) {
    auto tap = [](const PF_PixelFloat& pixel, double wx, __m128d& alphaRed, __m128d& greenBlue) {
      const __m128 channels = _mm_loadu_ps(&pixel.alpha);  // an unaligned load, which may alias the floats
      alphaRed = _mm_cvtps_pd(channels);
      greenBlue = _mm_cvtps_pd(_mm_movehl_ps(channels, channels));
      const double wa = wx * _mm_cvtsd_f64(alphaRed);
      alphaRed = _mm_mul_pd(_mm_set_pd(wa, wx), alphaRed);
      greenBlue = _mm_mul_pd(_mm_set1_pd(wa), greenBlue);
    };
    __m128d ar0, gb0, ar1, gb1;
    tap(p[0], wx0, ar0, gb0);
    tap(p[1], wx1, ar1, gb1);
    const __m128d zero = _mm_setzero_pd();
    return Sums{_mm_add_pd(_mm_add_pd(zero, ar0), ar1), _mm_add_pd(_mm_add_pd(zero, gb0), gb1)};
  };
  const Sums s0 = rowSums(r0);
  const Sums s1 = rowSums(r1);
  const __m128d zero = _mm_setzero_pd();
  const __m128d keep = _mm_castsi128_pd(_mm_set1_epi64x(-int64_t(second)));
  const __m128d w0 = _mm_set1_pd(wy0), w1 = _mm_set1_pd(wy1);
  const __m128d alphaRed = _mm_add_pd(_mm_add_pd(zero, _mm_mul_pd(w0, s0.alphaRed)),
                                      _mm_and_pd(_mm_mul_pd(w1, s1.alphaRed), keep));
  const __m128d greenBlue = _mm_add_pd(_mm_add_pd(zero, _mm_mul_pd(w0, s0.greenBlue)),
                                       _mm_and_pd(_mm_mul_pd(w1, s1.greenBlue), keep));
  const double alpha = _mm_cvtsd_f64(alphaRed);
  const __m128d alphas = _mm_set1_pd(alpha);
  const __m128 quotients = _mm_movelh_ps(_mm_cvtpd_ps(_mm_div_pd(alphaRed, _mm_set_pd(alpha, 65536.0 * 65536.0))),
                                         _mm_cvtpd_ps(_mm_div_pd(greenBlue, alphas)));
  const __m128 visible = _mm_castsi128_ps(_mm_set1_epi32(-int32_t(alpha != 0.0)));
  _mm_storeu_ps(&out->alpha, _mm_and_ps(quotients, visible));
#else
  struct Sums {
    double a, r, g, b;
  };
  auto rowSums = [&](const PF_PixelFloat* p) {
    const double wa0 = wx0 * double(p[0].alpha);
    const double wa1 = wx1 * double(p[1].alpha);
    return Sums{0.0 + wa0 + wa1, 0.0 + wa0 * double(p[0].red) + wa1 * double(p[1].red),
                0.0 + wa0 * double(p[0].green) + wa1 * double(p[1].green),
                0.0 + wa0 * double(p[0].blue) + wa1 * double(p[1].blue)};
  };
  const Sums s0 = rowSums(r0);
  const Sums s1 = rowSums(r1);
  const double alpha = (0.0 + wy0 * s0.a) + keptOrZero(wy1 * s1.a, second);
  const double red = (0.0 + wy0 * s0.r) + keptOrZero(wy1 * s1.r, second);
  const double green = (0.0 + wy0 * s0.g) + keptOrZero(wy1 * s1.g, second);
  const double blue = (0.0 + wy0 * s0.b) + keptOrZero(wy1 * s1.b, second);
  const bool visible = alpha != 0.0;
  out->alpha = keptOrZero(A_FpShort(alpha / (65536.0 * 65536.0)), visible);
  out->red = keptOrZero(A_FpShort(red / alpha), visible);
  out->green = keptOrZero(A_FpShort(green / alpha), visible);
  out->blue = keptOrZero(A_FpShort(blue / alpha), visible);
#endif
}

}  // namespace tesselon::pixel_services::detail
