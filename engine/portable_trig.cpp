// Compiled with -ffp-contract=off, as all of the engine: a fused multiply-add would round
// differently from the separate multiply and add that the error terms below rely on.
#include "engine/portable_trig.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/bit_cast.h"

namespace tesselon {
namespace {

// Minimax polynomials for sin and cos on [-pi/4, pi/4].
constexpr double S1 = -1.66666666666666324348e-01;
constexpr double S2 = 8.33333333332248946124e-03;
constexpr double S3 = -1.98412698298579493134e-04;
constexpr double S4 = 2.75573137070700676789e-06;
constexpr double S5 = -2.50507602534068634195e-08;
constexpr double S6 = 1.58969099521155010221e-10;

constexpr double C1 = 4.16666666666666019037e-02;
constexpr double C2 = -1.38888888888741095749e-03;
constexpr double C3 = 2.48015872894767294178e-05;
constexpr double C4 = -2.75573143513906633035e-07;
constexpr double C5 = 2.08757232129817482790e-09;
constexpr double C6 = -1.13596475577881948265e-11;

// pi/2 split into pieces of 33 bits (each product with a quadrant number below 2^20 is exact),
// each with the rest of pi/2 after it; 2/pi.
constexpr double kPio2Part1 = 1.57079632673412561417e+00;
constexpr double kPio2Rest1 = 6.07710050650619224932e-11;
constexpr double kPio2Part2 = 6.07710050630396597660e-11;
constexpr double kPio2Rest2 = 2.02226624879595063154e-21;
constexpr double kPio2Part3 = 2.02226624871116645580e-21;
constexpr double kPio2Rest3 = 8.47842766036889956997e-32;
constexpr double kInvPio2 = 6.36619772367581382433e-01;
// pi/2 as a sum of two doubles.
constexpr double kPio2Hi = 1.57079632679489655800e+00;
constexpr double kPio2Lo = 6.12323399573676603587e-17;

// The first 1280 bits of 2/pi, most significant first: enough for the largest double.
constexpr uint64_t kTwoOverPiBits[] = {
    0xa2f9836e4e441529ULL, 0xfc2757d1f534ddc0ULL, 0xdb6295993c439041ULL, 0xfe5163abdebbc561ULL,
    0xb7246e3a424dd2e0ULL, 0x06492eea09d1921cULL, 0xfe1deb1cb129a73eULL, 0xe88235f52ebb4484ULL,
    0xe99c7026b45f7e41ULL, 0x3991d639835339f4ULL, 0x9c845f8bbdf9283bULL, 0x1ff897ffde05980fULL,
    0xef2f118b5a0a6d1fULL, 0x6d367ecf27cb09b7ULL, 0x4f463f669e5fea2dULL, 0x7527bac7ebe5f17bULL,
    0x3d0739f78a5292eaULL, 0x6bfb5fb11f8d5d08ULL, 0x56033046fc7b6babULL, 0xf0cfbc209af4361dULL,
};
constexpr int kTwoOverPiBitCount = 64 * static_cast<int>(sizeof(kTwoOverPiBits) / sizeof(kTwoOverPiBits[0]));

uint32_t highWord(double x) { return static_cast<uint32_t>(bitCast<uint64_t>(x) >> 32); }

// 2^k for a k in the normal range.
double powerOfTwo(int k) { return bitCast<double>(static_cast<uint64_t>(k + 1023) << 52); }

// sin and cos of x + y, |y| tiny against x, to below one ulp for |x + y| <= pi/4. An argument
// that needed no reduction has no tail and takes the shorter form.
double kernelSin(double x, double y, bool hasTail) {
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  if (!hasTail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double kernelCos(double x, double y) {
  const double z = x * x;
  const double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double head = 1.0 - hz;
  return head + (((1.0 - head) - hz) + (z * r - x * y));
}

struct Reduced {
  int quadrant;  // the multiple of pi/2 taken off, modulo 4
  double hi;     // the remainder hi + lo, in [-pi/4, pi/4] (a little beyond near the ends)
  double lo;
};

// Medium arguments, |x| < 2^19 pi/2: Cody-Waite with up to three pieces of pi/2, the later ones
// only when the remainder has cancelled so far that the earlier rest is not exact enough.
Reduced reduceMedium(double x) {
  const bool negative = x < 0;
  const double t = negative ? -x : x;
  const int n = static_cast<int>(t * kInvPio2 + 0.5);
  const double fn = n;
  double r = t - fn * kPio2Part1;
  double w = fn * kPio2Rest1;
  double y0 = r - w;
  const int exponentOfX = static_cast<int>(highWord(t) >> 20);
  if (exponentOfX - static_cast<int>((highWord(y0) >> 20) & 0x7ff) > 16) {
    double before = r;
    w = fn * kPio2Part2;
    r = before - w;
    w = fn * kPio2Rest2 - ((before - r) - w);
    y0 = r - w;
    if (exponentOfX - static_cast<int>((highWord(y0) >> 20) & 0x7ff) > 49) {
      before = r;
      w = fn * kPio2Part3;
      r = before - w;
      w = fn * kPio2Rest3 - ((before - r) - w);
      y0 = r - w;
    }
  }
  const double y1 = (r - y0) - w;
  if (negative) return Reduced{(-n) & 3, -y0, -y1};
  return Reduced{n & 3, y0, y1};
}

// 64 bits of 2/pi starting at bit k (bit k weighs 2^-k; bits before the first are zero).
uint64_t twoOverPiBitsAt(int k) {
  uint64_t result = 0;
  for (int i = 0; i < 64; ++i) {
    const int bit = k + i;
    if (bit < 1 || bit > kTwoOverPiBitCount) continue;
    const int index = bit - 1;
    const uint64_t value = (kTwoOverPiBits[index / 64] >> (63 - index % 64)) & 1;
    result |= value << (63 - i);
  }
  return result;
}

// Exact a * b as hi + lo (Dekker; no fused multiply-add needed).
void twoProduct(double a, double b, double& hi, double& lo) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double ca = kSplitter * a;
  const double ah = ca - (ca - a);
  const double al = a - ah;
  const double cb = kSplitter * b;
  const double bh = cb - (cb - b);
  const double bl = b - bh;
  hi = a * b;
  lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
}

// Large arguments: x times 2/pi modulo 4 in exact integer arithmetic on a window of 192 bits of
// 2/pi (Payne-Hanek). The bits before the window contribute multiples of 4, those after it less
// than 2^-137; the remainder of a double is never closer to a multiple of pi/2 than about 2^-62.
Reduced reduceLarge(double x) {
  const uint64_t bits = bitCast<uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int exponent = biased - 1075;  // |x| = mantissa * 2^exponent
  const int first = exponent - 1;      // window of 2/pi bits first .. first + 191

  const uint64_t window[3] = {twoOverPiBitsAt(first + 128), twoOverPiBitsAt(first + 64), twoOverPiBitsAt(first)};
  uint64_t product[4] = {};  // mantissa * window, least significant limb first; weighs 2^-190
  unsigned __int128 carry = 0;
  for (int i = 0; i < 3; ++i) {
    carry += static_cast<unsigned __int128>(mantissa) * window[i];
    product[i] = static_cast<uint64_t>(carry);
    carry >>= 64;
  }
  product[3] = static_cast<uint64_t>(carry);

  int quadrant = static_cast<int>((product[2] >> 62) & 3);
  uint64_t f2 = product[2] & ((uint64_t{1} << 62) - 1);
  uint64_t f1 = product[1];
  uint64_t f0 = product[0];
  bool fractionNegative = false;
  if ((f2 >> 61) != 0) {  // fraction >= 1/2: take the next multiple, 2^190 - fraction remains
    quadrant = (quadrant + 1) & 3;
    fractionNegative = true;
    f0 = ~f0;
    f1 = ~f1;
    f2 = ~f2 & ((uint64_t{1} << 62) - 1);
    if (++f0 == 0 && ++f1 == 0) ++f2;
  }

  // The fraction times 4 is the 192-bit number (top, next, rest), weighing 2^-192. Shift it left
  // until the leading one is the top bit of top; then top weighs 2^(-64 - shift).
  int shift = 0;
  uint64_t top = (f2 << 2) | (f1 >> 62);
  uint64_t next = (f1 << 2) | (f0 >> 62);
  uint64_t rest = f0 << 2;
  if (top == 0 && next == 0 && rest == 0) return Reduced{quadrant, 0.0, 0.0};
  while (top == 0) {
    top = next;
    next = rest;
    rest = 0;
    shift += 64;
  }
  const int lead = std::countl_zero(top);
  if (lead != 0) {
    top = (top << lead) | (next >> (64 - lead));
    next = (next << lead) | (rest >> (64 - lead));
  }
  shift += lead;
  // The fraction to 106 bits: its leading 53 bits, then the 53 after them.
  const double high = static_cast<double>(top >> 11) * powerOfTwo(-53 - shift);
  const uint64_t low53 = ((top & 0x7ff) << 42) | (next >> 22);
  const double low = static_cast<double>(low53) * powerOfTwo(-106 - shift);

  double hi = 0;
  double err = 0;
  twoProduct(high, kPio2Hi, hi, err);
  err += high * kPio2Lo + low * kPio2Hi;
  double y0 = hi + err;
  double y1 = err - (y0 - hi);
  if (fractionNegative != negative) {
    y0 = -y0;
    y1 = -y1;
  }
  if (negative) quadrant = (-quadrant) & 3;
  return Reduced{quadrant, y0, y1};
}

Reduced reduce(double x) {
  if ((highWord(x) & 0x7fffffff) <= 0x413921fb) return reduceMedium(x);  // |x| ~<= 2^19 pi/2
  return reduceLarge(x);
}

}  // namespace

double portableSin(double x) {
  const uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix < 0x3e500000) return x;  // |x| < 2^-26: sin x rounds to x
  if (ix <= 0x3fe921fb) return kernelSin(x, 0.0, false);
  if (ix >= 0x7ff00000) return x - x;  // NaN for infinities and NaN
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return kernelSin(r.hi, r.lo, true);
    case 1: return kernelCos(r.hi, r.lo);
    case 2: return -kernelSin(r.hi, r.lo, true);
    default: return -kernelCos(r.hi, r.lo);
  }
}

double portableCos(double x) {
  const uint32_t ix = highWord(x) & 0x7fffffff;
  if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27 sqrt 2: cos x rounds to 1
  if (ix <= 0x3fe921fb) return kernelCos(x, 0.0);
  if (ix >= 0x7ff00000) return x - x;
  const Reduced r = reduce(x);
  switch (r.quadrant) {
    case 0: return kernelCos(r.hi, r.lo);
    case 1: return -kernelSin(r.hi, r.lo, true);
    case 2: return -kernelCos(r.hi, r.lo);
    default: return kernelSin(r.hi, r.lo, true);
  }
}

MathFunctions portableMathFunctions() {
  return {&portableCos, &portableSin, [](double v) { return std::sqrt(v); }};
}

}  // namespace tesselon
