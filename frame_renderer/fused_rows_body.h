// The fused rows' body, written once for any number of lanes with GCC's vector types. Each
// instruction set's file includes it inside its own namespace after defining kLanes and
// switching the compiler to that set, so the same source becomes SSE2, AVX2 and AVX-512 code.
// Every lane does what the per-pixel kernel does for its pixel (see fused_rows.h for why the
// bytes are the same): the mapping, the clip, the fade and the blend are the kernels' own
// arithmetic (engine/tile_arithmetic.h), in this instruction set's copy (steps below) with Lanes
// as its lane type; lanes that the vector form cannot take are done by that kernel.
//
// No include guard: included once per instruction set. The includer has included <cstddef>,
// <cstdint>, <cstring>, <utility>, "engine/tile_arithmetic.h", "engine/tile_cell_mapping.h",
// "frame_renderer/fused_rows.h" and "host_pixel_services/area_taps.h" before switching the
// instruction set, so that their inline functions are compiled for the baseline wherever they
// are not inlined here.

// A batch may span several registers (four doubles on SSE2, sixteen on AVX-512), which GCC notes
// as an ABI change for functions that pass such vectors; these functions have internal linkage
// and no caller outside this file, so no ABI is involved.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

// This instruction set's copy of the kernels' arithmetic.
namespace steps {
#include "engine/tile_arithmetic_steps.h"
}  // namespace steps

using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Masks = int64_t __attribute__((vector_size(kLanes * sizeof(int64_t))));
using Ints = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
using Words = uint32_t __attribute__((vector_size(kLanes * sizeof(uint32_t))));

constexpr double kTwo31 = 2147483648.0;

inline Doubles splat(double value) { return Doubles{} + value; }

inline Doubles loadDoubles(const double* from) {
  Doubles v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

inline Doubles magnitudes(Doubles v) {
  return reinterpret_cast<Doubles>(reinterpret_cast<Masks>(v) & INT64_MAX);
}

// Whether any or all lanes of a comparison's mask (int32 or int64 lanes) are set: by their sign
// bits where the instruction set has the masks for it, else lane by lane.
template <typename Mask>
inline bool anyOf(Mask m) {
#if defined(TESSELON_AVX2_MASKS)
  if constexpr (sizeof(Mask) == 32) {
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(m)) != 0;
  } else {
    return _mm_movemask_ps(reinterpret_cast<__m128>(m)) != 0;
  }
#else
  bool any = false;
  for (int i = 0; i < kLanes; ++i) any |= m[i] != 0;
  return any;
#endif
}

template <typename Mask>
inline bool allOf(Mask m) {
#if defined(TESSELON_AVX2_MASKS)
  if constexpr (sizeof(Mask) == 16) return _mm_movemask_ps(reinterpret_cast<__m128>(m)) == 0xF;
#endif
  bool all = true;
  for (int i = 0; i < kLanes; ++i) all &= m[i] != 0;
  return all;
}

inline Doubles asDoubles(Ints v) { return __builtin_convertvector(v, Doubles); }
// Truncation toward zero of values that int32 holds.
inline Ints truncated(Doubles v) { return __builtin_convertvector(v, Ints); }
inline Ints narrowed(Masks m) { return __builtin_convertvector(m, Ints); }
inline Masks asWide(Ints m) { return __builtin_convertvector(m, Masks); }

// min(v, limit), with a NaN v giving the limit as the scalar forms' comparisons do (a NaN
// compares false).
inline Doubles atMost(Doubles v, Doubles limit) { return v < limit ? v : limit; }

inline Doubles truncatedDoubles(Doubles v) { return asDoubles(truncated(v)); }

// engine/tile_arithmetic.h's lane type for kLanes pixels.
struct Lanes {
  static Doubles select(Masks mask, Doubles ifSet, Doubles ifClear) { return mask ? ifSet : ifClear; }
  static Doubles magnitude(Doubles v) { return magnitudes(v); }
  static Doubles splat(double c) { return Doubles{} + c; }
  static Doubles truncated(Doubles v) { return truncatedDoubles(v); }
};

// The 8-bit blend's integer steps in double.
using ChannelLanes = steps::DoubleChannelLane<Lanes>;

// A sample or a pixel, each channel an integer 0..255 held in double.
struct Channels {
  Doubles alpha, red, green, blue;
};

inline Channels chosen(Masks m, const Channels& a, const Channels& b) {
  return {m ? a.alpha : b.alpha, m ? a.red : b.red, m ? a.green : b.green, m ? a.blue : b.blue};
}

// The four channels of host-order 8-bit pixels (alpha in the low byte).
inline Channels channelsOf(Words w) {
  return {asDoubles(reinterpret_cast<Ints>(w & 0xFFu)), asDoubles(reinterpret_cast<Ints>((w >> 8) & 0xFFu)),
          asDoubles(reinterpret_cast<Ints>((w >> 16) & 0xFFu)), asDoubles(reinterpret_cast<Ints>(w >> 24))};
}

// The words at base + offsets, by the processor's gather where it has one.
inline Words gathered(const uint32_t* base, Ints offsets) {
#if TESSELON_GATHER_BITS == 256
  return reinterpret_cast<Words>(
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), reinterpret_cast<__m256i>(offsets), 4));
#elif TESSELON_GATHER_BITS == 128
  return reinterpret_cast<Words>(
      _mm_i32gather_epi32(reinterpret_cast<const int*>(base), reinterpret_cast<__m128i>(offsets), 4));
#else
  Words words{};  // every lane is set below; the braces keep -O1 builds from warning otherwise
  for (int i = 0; i < kLanes; ++i) words[i] = base[offsets[i]];
  return words;
#endif
}

// The words at base + offsets where mask is set, 0 elsewhere (whose offsets are not read).
inline Words gatheredWhere(const uint32_t* base, Ints offsets, Ints mask) {
#if TESSELON_GATHER_BITS == 128
  return reinterpret_cast<Words>(_mm_mask_i32gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int*>(base),
                                                          reinterpret_cast<__m128i>(offsets),
                                                          reinterpret_cast<__m128i>(mask), 4));
#else
  return gathered(base, offsets & mask) & reinterpret_cast<Words>(mask);
#endif
}

// Where a lane's four pixels of a row are read by one load and turned into four columns of
// lanes, rather than gathered column by column: SSE2 and AVX2 (two and four lanes).
constexpr bool kRowLoads = kLanes <= 4;

using FourWords = uint32_t __attribute__((vector_size(4 * sizeof(uint32_t))));

// Four words of each of `lanes` lanes turned into four words of lanes (column k in across[k]):
// word by word, and by shuffles for two and four lanes. W, the lanes' word type, is a parameter
// so that only the form for this file's lane count is compiled.
template <int lanes, class W>
struct Transposed {
  static void into(const FourWords (&lane)[lanes], W (&across)[4]) {
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < lanes; ++i) across[k][i] = lane[i][k];
    }
  }
};

template <class W>
struct Transposed<2, W> {
  static void into(const FourWords (&lane)[2], W (&across)[4]) {
    across[0] = __builtin_shufflevector(lane[0], lane[1], 0, 4);
    across[1] = __builtin_shufflevector(lane[0], lane[1], 1, 5);
    across[2] = __builtin_shufflevector(lane[0], lane[1], 2, 6);
    across[3] = __builtin_shufflevector(lane[0], lane[1], 3, 7);
  }
};

template <class W>
struct Transposed<4, W> {
  static void into(const FourWords (&lane)[4], W (&across)[4]) {
    const FourWords low01 = __builtin_shufflevector(lane[0], lane[1], 0, 4, 1, 5);
    const FourWords high01 = __builtin_shufflevector(lane[0], lane[1], 2, 6, 3, 7);
    const FourWords low23 = __builtin_shufflevector(lane[2], lane[3], 0, 4, 1, 5);
    const FourWords high23 = __builtin_shufflevector(lane[2], lane[3], 2, 6, 3, 7);
    across[0] = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    across[1] = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    across[2] = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    across[3] = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
  }
};

// The four pixels base[start + k], k = 0 .. 3, of each lane, as four words of lanes (column k
// in across[k]): one 16-byte load per lane, then a transpose.
inline void fourAcross(const uint32_t* base, Ints start, Words (&across)[4]) {
  FourWords lane[kLanes];
  for (int i = 0; i < kLanes; ++i) std::memcpy(&lane[i], base + start[i], sizeof(FourWords));
  Transposed<kLanes, Words>::into(lane, across);
}

// An 8-bit result from its exact numerator and denominator: rounded to nearest, halves up, and
// held at 255, as the integer sampler's rounded quotient. Exact for numerators of at most 2^52
// and denominators below 2^44 with quotients up to 255: a ratio that is not a half lies at
// least 1 / (2 d) > 2^-45 from one, more than the division and the added half can err.
inline Doubles roundedRatio(Doubles numerator, Doubles denominator) {
  return asDoubles(truncated(atMost(numerator / denominator + 0.5, splat(255.0))));
}

struct Frame {
  const TileMapRecord& r;
  const uint32_t* input;  // the engine-order pixels (alpha first) as words
  int64_t width;
  int64_t height;

  uint32_t at(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;  // transparent outside
    return input[y * width + x];
  }
};

// The four taps of bilinear samples at 16.16 positions and their fractions; lanes not active
// have taps and fractions of 0.
struct BilinearTapLanes {
  Words t00, t10, t01, t11;
  Ints fx, fy;
};

// The taps of the lanes in `edge` one by one, transparent outside the frame.
[[gnu::noinline]] void edgeTapsOf(const Frame& f, BilinearTapLanes& t, Ints ix, Ints iy, Ints edge) {
  for (int i = 0; i < kLanes; ++i) {
    if (!edge[i]) continue;
    const int64_t ix0 = ix[i], iy0 = iy[i];
    const int64_t ix1 = ix0 + (t.fx[i] != 0);
    const int64_t iy1 = iy0 + (t.fy[i] != 0);
    t.t00[i] = f.at(ix0, iy0);
    t.t10[i] = f.at(ix1, iy0);
    t.t01[i] = f.at(ix0, iy1);
    t.t11[i] = f.at(ix1, iy1);
  }
}

[[gnu::always_inline]] inline BilinearTapLanes bilinearTapsOf(const Frame& f, Ints x, Ints y, Masks active) {
  const Ints fx = (x & 0xFFFF) & narrowed(active);
  const Ints fy = (y & 0xFFFF) & narrowed(active);
  // Where all four taps lie inside the frame they are read without a branch: the offsets of the
  // top-left tap and of the tap to its right and below (0 where the fraction is 0, so that a
  // sample on the last row or column reads nothing beyond it). Other lanes are masked (the
  // gather leaves them unread, or reads pixel 0 for them where it has no mask); the few active
  // ones among them take the taps one by one.
  const Ints ix = x >> 16;  // floor
  const Ints iy = y >> 16;
  const Ints right = fx != 0 ? Ints{} + 1 : Ints{};
  const Ints down = fy != 0 ? Ints{} + int32_t(f.width) : Ints{};
  const Ints inside = narrowed(active) & (ix >= 0) & (iy >= 0) & (ix + (right & 1) < int32_t(f.width)) &
                      (iy + (fy != 0 ? Ints{} + 1 : Ints{}) < int32_t(f.height));
  // In unsigned arithmetic: lanes outside may wrap, and are not read.
  const Ints first =
      reinterpret_cast<Ints>(reinterpret_cast<Words>(iy) * uint32_t(f.width) + reinterpret_cast<Words>(ix));
  BilinearTapLanes t{gatheredWhere(f.input, first, inside), gatheredWhere(f.input, first + right, inside),
                     gatheredWhere(f.input, first + down, inside), gatheredWhere(f.input, first + down + right, inside),
                     fx, fy};
  const Ints edge = narrowed(active) & ~inside;
  if (anyOf(edge)) [[unlikely]] edgeTapsOf(f, t, ix, iy, edge);
  return t;
}

// Where the four taps have one alpha other than 0 (an opaque picture, away from its edges),
// the alphas cancel from the quotients: each colour is sum(w c) / 2^32 rounded, halves up, a
// sum below 2^40 that the power of two scales exactly, and alpha is the taps' own. So the
// batch needs no division when every lane has such taps. Lanes that sample nothing (outside a
// cut tile's square, or without a neighbour's sample) have taps of 0 and come out transparent
// black either way, so they do not send the batch to the divisions.
inline bool tapsShareAlpha(const BilinearTapLanes& t, Masks active) {
  const Words alphaDiffers = ((t.t00 ^ t.t10) | (t.t00 ^ t.t01) | (t.t00 ^ t.t11)) & 0xFFu;
  return allOf(((alphaDiffers == 0u) & ((t.t00 & 0xFFu) != 0u)) | ~narrowed(active));
}

// detail::bilinearInteger's 8-bit arithmetic on the taps, lane by lane, in double.
inline Channels bilinearMixed(const BilinearTapLanes& t, bool sharedAlpha) {
  // Weights are integers summing to 2^32, every product and sum below 2^50: exact in double.
  const Doubles hx = asDoubles(t.fx), hy = asDoubles(t.fy);
  const Doubles gx = 65536.0 - hx, gy = 65536.0 - hy;
  if (sharedAlpha) {
    Channels sum{};
    auto add = [&sum](Words taps, Doubles weight) {
      const Channels c = channelsOf(taps);
      sum.red += weight * c.red;
      sum.green += weight * c.green;
      sum.blue += weight * c.blue;
    };
    add(t.t00, gx * gy);
    add(t.t10, hx * gy);
    add(t.t01, gx * hy);
    add(t.t11, hx * hy);
    auto rounded = [](Doubles weightedSum) { return truncatedDoubles(weightedSum * 0x1p-32 + 0.5); };
    return {asDoubles(reinterpret_cast<Ints>(t.t00 & 0xFFu)), rounded(sum.red), rounded(sum.green),
            rounded(sum.blue)};
  }
  Channels sum{};
  auto add = [&sum](Words taps, Doubles weight) {
    const Channels c = channelsOf(taps);
    const Doubles weightedAlpha = weight * c.alpha;
    sum.alpha += weightedAlpha;
    sum.red += weightedAlpha * c.red;
    sum.green += weightedAlpha * c.green;
    sum.blue += weightedAlpha * c.blue;
  };
  add(t.t00, gx * gy);
  add(t.t10, hx * gy);
  add(t.t01, gx * hy);
  add(t.t11, hx * hy);
  // The alpha sum / 2^32 (exact as a product); no alpha leaves colour sums of 0, which a
  // denominator of 1 keeps at 0.
  const Doubles colourDenominator = sum.alpha > 1.0 ? sum.alpha : splat(1.0);
  return {asDoubles(truncated(atMost(sum.alpha * 0x1p-32 + 0.5, splat(255.0)))),
          roundedRatio(sum.red, colourDenominator), roundedRatio(sum.green, colourDenominator),
          roundedRatio(sum.blue, colourDenominator)};
}

#if defined(TESSELON_FLOAT_MIX_BITS)
// The float mix where the taps share one alpha (shared_alpha_mix_steps.h): a register holds the
// four channels of one pixel (SSE2) or two (AVX2), widened from the taps' bytes in their order
// (alpha, red, green, blue), and the results go straight into RGBA8888 words.
using MixFloats = float __attribute__((vector_size(TESSELON_FLOAT_MIX_BITS / 8)));
using MixInts = int32_t __attribute__((vector_size(TESSELON_FLOAT_MIX_BITS / 8)));
using MixDoubles = double __attribute__((vector_size(TESSELON_FLOAT_MIX_BITS / 4)));
#include "frame_renderer/shared_alpha_mix_steps.h"

constexpr int kMixPixels = TESSELON_FLOAT_MIX_BITS / 128;  // pixels per register
constexpr int kMixRegisters = kLanes / kMixPixels;

#if TESSELON_FLOAT_MIX_BITS == 256
static_assert(kLanes == 4);
// Pixels 2 r and 2 r + 1 of the lanes: their taps' channels, and a value of each pixel in its
// four channels' lanes.
inline MixFloats mixChannelsOf(Words taps, int r) {
  const __m128i bytes = reinterpret_cast<__m128i>(taps);
  return reinterpret_cast<MixFloats>(
      _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(r == 0 ? bytes : _mm_unpackhi_epi64(bytes, bytes))));
}
inline MixFloats mixSpreadOf(Ints value, int r) {
  const __m256 values = _mm256_castps128_ps256(_mm_cvtepi32_ps(reinterpret_cast<__m128i>(value)));
  const __m256i lanes = r == 0 ? _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1) : _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
  return reinterpret_cast<MixFloats>(_mm256_permutevar8x32_ps(values, lanes));
}
inline bool noneMarked(const MixInts (&marked)[kMixRegisters]) {
  const __m256i any = reinterpret_cast<__m256i>(marked[0] | marked[1]);
  return _mm256_testz_si256(any, any) != 0;
}
// Each pixel's bits 16 to 23 of its channels, in the order red, green, blue, alpha: bytes 6,
// 10, 14 and 2 of its 128-bit lane, placed in its word of the four.
inline Words rgbaWordsOfMix(const MixInts (&m)[kMixRegisters]) {
  constexpr char z = char(0x80);  // a zero byte
  const __m256i first = _mm256_shuffle_epi8(reinterpret_cast<__m256i>(m[0]),
                                            _mm256_setr_epi8(6, 10, 14, 2, z, z, z, z, z, z, z, z, z, z, z, z,  //
                                                             z, z, z, z, 6, 10, 14, 2, z, z, z, z, z, z, z, z));
  const __m256i second = _mm256_shuffle_epi8(reinterpret_cast<__m256i>(m[1]),
                                             _mm256_setr_epi8(z, z, z, z, z, z, z, z, 6, 10, 14, 2, z, z, z, z,  //
                                                              z, z, z, z, z, z, z, z, z, z, z, z, 6, 10, 14, 2));
  const __m256i both = _mm256_or_si256(first, second);
  return reinterpret_cast<Words>(_mm_or_si128(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1)));
}
#elif TESSELON_FLOAT_MIX_BITS == 128
static_assert(kLanes == 2);
inline __m128i lowWordsOf(Words w) {
  int64_t bits;
  std::memcpy(&bits, &w, sizeof bits);
  return _mm_cvtsi64_si128(bits);
}
// Pixel r of the lanes: its taps' channels, and a value of it in its four channels' lanes.
inline MixFloats mixChannelsOf(Words taps, int r) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i halves = _mm_unpacklo_epi8(lowWordsOf(taps), zero);
  return reinterpret_cast<MixFloats>(
      _mm_cvtepi32_ps(r == 0 ? _mm_unpacklo_epi16(halves, zero) : _mm_unpackhi_epi16(halves, zero)));
}
inline MixFloats mixSpreadOf(Ints value, int r) {
  const __m128 values = _mm_cvtepi32_ps(lowWordsOf(reinterpret_cast<Words>(value)));
  return reinterpret_cast<MixFloats>(r == 0 ? _mm_shuffle_ps(values, values, 0x00)
                                            : _mm_shuffle_ps(values, values, 0x55));
}
inline bool noneMarked(const MixInts (&marked)[kMixRegisters]) {
  return _mm_movemask_epi8(reinterpret_cast<__m128i>(marked[0] | marked[1])) == 0;
}
// The results as bytes in the taps' order (alpha, red, green, blue), each word then turned by
// a byte into red, green, blue, alpha.
inline Words rgbaWordsOfMix(const MixInts (&m)[kMixRegisters]) {
  const __m128i shorts = _mm_packs_epi32(_mm_srli_epi32(reinterpret_cast<__m128i>(m[0]), 16),
                                         _mm_srli_epi32(reinterpret_cast<__m128i>(m[1]), 16));
  const __m128i bytes = _mm_packus_epi16(shorts, shorts);
  const __m128i turned = _mm_or_si128(_mm_srli_epi32(bytes, 8), _mm_slli_epi32(bytes, 24));
  const int64_t bits = _mm_cvtsi128_si64(turned);
  Words words;
  std::memcpy(&words, &bits, sizeof words);
  return words;
}
#endif

// The mix of taps that share one alpha, as RGBA8888 words: in float, and where a lane is
// marked (rarely) both registers again with the exact second step.
inline Words sharedAlphaWords(const BilinearTapLanes& t) {
  MixInts rounded[kMixRegisters], marked[kMixRegisters];
  for (int r = 0; r < kMixRegisters; ++r) {
    const SharedAlphaMix mix = sharedAlphaMix(mixChannelsOf(t.t00, r), mixChannelsOf(t.t10, r),
                                              mixChannelsOf(t.t01, r), mixChannelsOf(t.t11, r),
                                              mixSpreadOf(t.fx, r), mixSpreadOf(t.fy, r));
    rounded[r] = mix.rounded;
    marked[r] = mix.marked;
  }
  if (!noneMarked(marked)) [[unlikely]] {
    for (int r = 0; r < kMixRegisters; ++r) {
      rounded[r] = exactSharedAlphaMix(mixChannelsOf(t.t00, r), mixChannelsOf(t.t10, r), mixChannelsOf(t.t01, r),
                                       mixChannelsOf(t.t11, r), mixSpreadOf(t.fx, r), mixSpreadOf(t.fy, r));
    }
  }
  return rgbaWordsOfMix(rounded);
}
#endif

// Bilinear samples at the 16.16 positions (x, y) of the lanes in `active` (the others are
// transparent black): detail::bilinearInteger's 8-bit arithmetic, lane by lane.
inline Channels bilinearLanes(const Frame& f, Ints x, Ints y, Masks active) {
  const BilinearTapLanes t = bilinearTapsOf(f, x, y, active);
  return bilinearMixed(t, tapsShareAlpha(t, active));
}

// One axis of the area sampler's filter (pixel_services::axisTapsFor) in int32 lanes, for
// positions below 2^30 in magnitude, where no step leaves int32: the first pixel, how many
// follow it (at most three here), and the two end weights; every pixel between weighs 65536.
struct AxisLanes {
  Ints first, span, firstWeight, lastWeight;

  // The weight of pixel first + k, 0 past the last.
  Ints weight(int k) const {
    if (k == 0) return firstWeight;
    return span == k ? lastWeight : (span > k ? Ints{} + 65536 : Ints{});
  }
};

inline AxisLanes axisLanesOf(Ints position, int32_t radius) {
  if (radius > 0) {
    const Ints lo = position - radius;
    const Ints hi = position + radius;
    const Ints first = (lo + 32768) >> 16;
    const Ints last = (hi + 32767) >> 16;
    const Ints firstEnd = first * 65536 + 32768;
    const Ints lastStart = last * 65536 - 32768;
    return {first, last - first, (hi < firstEnd ? hi : firstEnd) - lo, hi - (lo > lastStart ? lo : lastStart)};
  }
  const Ints fraction = position & 0xFFFF;
  return {position >> 16, Ints{} + 1, 65536 - fraction, fraction};
}

// The colours of area samples whose weighing taps all lie inside the frame and share one alpha
// A other than 0 (an opaque picture, away from its edges): the alpha sum is A x the box's whole
// weight, so A cancels from the colours' quotients, each colour is sum(w c) / total rounded, and
// the alpha is A itself. A row's sums of weight x colour stay below 4 x 65536 x 255 < 2^26, so
// they are summed in int32 lanes and weighed by the row in double once per row: sums below 2^44,
// exact. The caller has checked the alphas; lanes that sample nothing have taps of 0 and A = 0,
// and come out transparent black, as in the general sums.
inline Channels sharedAlphaAreaLanes(const Words (&taps)[4][4], const Ints (&wx)[4], const Doubles (&wy)[4],
                                     int rows, int columns, Words alpha, double total) {
  Doubles red{}, green{}, blue{};
  for (int j = 0; j < 4; ++j) {
    if (j >= rows) break;
    Ints rowRed{}, rowGreen{}, rowBlue{};
    for (int k = 0; k < 4; ++k) {
      if (k >= columns) break;
      const Words tap = taps[j][k];
      rowRed += reinterpret_cast<Ints>((tap >> 8) & 0xFFu) * wx[k];
      rowGreen += reinterpret_cast<Ints>((tap >> 16) & 0xFFu) * wx[k];
      rowBlue += reinterpret_cast<Ints>(tap >> 24) * wx[k];
    }
    red += asDoubles(rowRed) * wy[j];
    green += asDoubles(rowGreen) * wy[j];
    blue += asDoubles(rowBlue) * wy[j];
  }
  const Doubles denominator = splat(total);
  return {asDoubles(reinterpret_cast<Ints>(alpha)), roundedRatio(red, denominator), roundedRatio(green, denominator),
          roundedRatio(blue, denominator)};
}

// Area samples with at most four pixels on each axis (fusedRowsTake): sampleBox's integer sums,
// which stay below 2^52 and so are exact in double, lane by lane. Lanes whose positions reach
// 2^30 in magnitude take their taps one by one.
inline Channels areaLanes(const Frame& f, Ints x, Ints y, Masks active) {
  constexpr int kTaps = 4;
  constexpr int32_t kNear = int32_t{1} << 30;
  const int32_t xRadius = f.r.sampleParams.x_radius;
  const int32_t yRadius = f.r.sampleParams.y_radius;
  const Ints near = narrowed(active) & (x < kNear) & (x > -kNear) & (y < kNear) & (y > -kNear);
  const AxisLanes tx = axisLanesOf(near ? x : Ints{}, xRadius);
  const AxisLanes ty = axisLanesOf(near ? y : Ints{}, yRadius);
  Ints weightX[kTaps];
  Doubles wx[kTaps], wy[kTaps];
  for (int k = 0; k < kTaps; ++k) {
    weightX[k] = tx.weight(k);
    wx[k] = asDoubles(weightX[k]);
    wy[k] = asDoubles(ty.weight(k));
  }
  // Taps read only as far as some lane's box reaches, on each axis: a box of a pixel and a bit
  // (the radii of full quality at scales a little above 100 %) touches three pixels or four, a
  // whole batch of lanes often three, and pixels beyond a lane's box weigh 0 and add 0 to its
  // sums. Lanes with their taps one by one (below) take up to four.
  const Masks far = active & ~asWide(near);
  const bool farLanes = anyOf(far);
  const int columns = farLanes ? kTaps : 2 + int(anyOf(asWide(tx.span >= 2))) + int(anyOf(asWide(tx.span >= 3)));
  const int rows = farLanes ? kTaps : 2 + int(anyOf(asWide(ty.span >= 2))) + int(anyOf(asWide(ty.span >= 3)));
  Words taps[kTaps][kTaps];
  // Over the taps that weigh and lie inside the frame: the bits set in any one's word and those
  // set in all, whose alpha bytes agree where all those taps have one alpha.
  Words anyBits{}, allBits = ~Words{};
  for (int j = 0; j < kTaps; ++j) {
    if (j >= rows) break;
    const Ints row = ty.first + j;
    const Ints rowInside = near & narrowed(wy[j] != 0.0) & (row >= 0) & (row < int32_t(f.height));
    Words rowTaps[kTaps];
    if constexpr (kRowLoads) {
      // Each lane's four pixels of the row in one load, from its first column; lanes whose row
      // lies outside or whose box starts right of the frame read pixel 0 and are masked below.
      const Ints loadable = rowInside & (tx.first >= 0) & (tx.first < int32_t(f.width));
      // In unsigned arithmetic: lanes outside may wrap, and read pixel 0 instead.
      const Ints start = loadable ? reinterpret_cast<Ints>(reinterpret_cast<Words>(row) * uint32_t(f.width) +
                                                           reinterpret_cast<Words>(tx.first))
                                  : Ints{};
      fourAcross(f.input, start, rowTaps);
      // A box that starts left of the frame: its lane's pixels one by one.
      const Ints leftEdge = rowInside & (tx.first < 0);
      if (anyOf(asWide(leftEdge))) [[unlikely]] {
        for (int i = 0; i < kLanes; ++i) {
          if (!leftEdge[i]) continue;
          for (int k = 0; k < kTaps; ++k) rowTaps[k][i] = f.at(int64_t{tx.first[i]} + k, row[i]);
        }
      }
    }
    for (int k = 0; k < kTaps; ++k) {
      if (k >= columns) break;
      const Ints column = tx.first + k;
      const Ints inside = rowInside & (weightX[k] != 0) & (column >= 0) & (column < int32_t(f.width));
      const Words kept = reinterpret_cast<Words>(inside);
      if constexpr (kRowLoads) {
        taps[j][k] = rowTaps[k] & kept;
      } else {
        // In unsigned arithmetic: lanes outside may wrap, and read pixel 0 instead.
        const Ints offset = inside ? reinterpret_cast<Ints>(reinterpret_cast<Words>(row) * uint32_t(f.width) +
                                                            reinterpret_cast<Words>(column))
                                   : Ints{};
        taps[j][k] = gathered(f.input, offset) & kept;
      }
      anyBits |= taps[j][k];
      allBits &= taps[j][k] | ~kept;
    }
  }
  const double denominatorX = xRadius > 0 ? 2.0 * xRadius : 65536.0;
  const double denominatorY = yRadius > 0 ? 2.0 * yRadius : 65536.0;

  if (!farLanes) {
    // The shared alpha's sums where every lane that samples has all the pixels of its box
    // inside the frame (so every tap that weighs was read and compared above) and one alpha
    // other than 0 in those taps.
    const Words alpha = anyBits & 0xFFu;
    const Ints boxInside = (tx.first >= 0) & (tx.first + tx.span < int32_t(f.width)) & (ty.first >= 0) &
                           (ty.first + ty.span < int32_t(f.height));
    const Ints shared = boxInside & (alpha == (allBits & 0xFFu)) & (alpha != 0u);
    if (allOf(shared | ~near)) {
      return sharedAlphaAreaLanes(taps, weightX, wy, rows, columns, alpha, denominatorX * denominatorY);
    }
  }

  Doubles total = splat(denominatorX * denominatorY);
  if (farLanes) [[unlikely]] {
    for (int i = 0; i < kLanes; ++i) {
      if (!far[i]) continue;
      const pixel_services::AxisTaps axisX = pixel_services::axisTapsFor(x[i], xRadius);
      const pixel_services::AxisTaps axisY = pixel_services::axisTapsFor(y[i], yRadius);
      total[i] = double(axisX.denominator) * double(axisY.denominator);
      for (int k = 0; k < kTaps; ++k) {
        const int64_t column = axisX.first + k;
        const int64_t row = axisY.first + k;
        wx[k][i] = column <= axisX.last ? double(axisX.weight(column)) : 0.0;
        wy[k][i] = row <= axisY.last ? double(axisY.weight(row)) : 0.0;
      }
      for (int j = 0; j < kTaps; ++j) {
        for (int k = 0; k < kTaps; ++k) {
          const bool weighs = wy[j][i] != 0.0 && wx[k][i] != 0.0;
          taps[j][k][i] = weighs ? f.at(axisX.first + k, axisY.first + j) : 0;
        }
      }
    }
  }
  Channels sum{};
  for (int j = 0; j < kTaps; ++j) {
    if (j >= rows) break;
    Channels row{};
    for (int k = 0; k < kTaps; ++k) {
      if (k >= columns) break;
      const Channels c = channelsOf(taps[j][k]);
      const Doubles weightedAlpha = wx[k] * c.alpha;
      row.alpha += weightedAlpha;
      row.red += weightedAlpha * c.red;
      row.green += weightedAlpha * c.green;
      row.blue += weightedAlpha * c.blue;
    }
    sum.alpha += row.alpha * wy[j];
    sum.red += row.red * wy[j];
    sum.green += row.green * wy[j];
    sum.blue += row.blue * wy[j];
  }
  const Doubles colourDenominator = sum.alpha > 1.0 ? sum.alpha : splat(1.0);
  return {roundedRatio(sum.alpha, total), roundedRatio(sum.red, colourDenominator),
          roundedRatio(sum.green, colourDenominator), roundedRatio(sum.blue, colourDenominator)};
}

template <bool kArea>
inline Channels sampleLanes(const Frame& f, Ints x, Ints y, Masks active) {
  if constexpr (kArea) {
    return areaLanes(f, x, y, active);
  } else {
    return bilinearLanes(f, x, y, active);
  }
}

// fixedSampleX and fixedSampleY with both images at one origin: (u + centre) x layerToFixed,
// truncated. `valid` is false where that leaves the int32 range (or is NaN); those lanes'
// positions are 0 and the per-pixel kernel takes their pixels.
struct LanePositions {
  Ints x, y;
  Masks valid;
};

inline LanePositions positionsOf(const TileMapRecord& r, Doubles u, Doubles cx, Doubles v, Doubles cy) {
  const Doubles sx = steps::scaledSamplePositionOf(u, cx, r.layerToFixedX);
  const Doubles sy = steps::scaledSamplePositionOf(v, cy, r.layerToFixedY);
  const Masks valid = (magnitudes(sx) < kTwo31) & (magnitudes(sy) < kTwo31);
  return {truncated(valid ? sx : Doubles{}), truncated(valid ? sy : Doubles{}), valid};
}

// edgeFadeFactor, and fadedIntegerAlpha where the factor is below 1 and the sample has alpha.
inline Doubles fadedAlpha(const TileMapRecord& r, Doubles u, Doubles v, Doubles alpha) {
  const Doubles factor = steps::edgeFadeFactorOf(steps::edgeFadeTermOf<Lanes>(u, r.halfTile, r.fadeRateX),
                                                 steps::edgeFadeTermOf<Lanes>(v, r.halfTile, r.fadeRateY));
  const Doubles faded = steps::fadedIntegerAlphaOf<Lanes>(alpha, factor);
  return ((alpha != 0.0) & (factor < 1.0)) ? faded : alpha;
}

inline Masks outsideClip(const TileMapRecord& r, Doubles u, Doubles v) {
  return steps::outsideAlongAxis<Lanes>(u, r.limitX) | steps::outsideAlongAxis<Lanes>(v, r.limitY);
}

// blendOver8, lane by lane: the choices by mask, and a divisor of 1 where a lane does not mix.
inline Channels blendedOver(const Channels& top, const Channels& bottom) {
  const Doubles a = bottom.alpha;
  const Doubles b = top.alpha;
  const Masks takeTop = steps::blendTakesTop8(a, b);
  const Masks takeBottom = ~takeTop & steps::blendTakesBottom8(b);
  const Masks mixes = ~(takeTop | takeBottom);
  // Where no lane mixes (the tile on top is opaque, or one of the two is transparent), the
  // divisions are not made.
  if (!anyOf(mixes)) return chosen(takeTop, top, bottom);
  const BlendWeights8<Doubles> weights = steps::blendWeights8(a, b);
  const Doubles divisor = mixes ? weights.top + weights.bottom : splat(1.0);
  auto mix = [&](Doubles topChannel, Doubles bottomChannel) {
    return steps::blendedChannel8<ChannelLanes>(topChannel, bottomChannel, weights, divisor);
  };
  const Channels mixed{steps::blendedAlpha8<ChannelLanes>(a, b), mix(top.red, bottom.red),
                       mix(top.green, bottom.green), mix(top.blue, bottom.blue)};
  return chosen(takeTop, top, chosen(takeBottom, bottom, mixed));
}

inline Words rgbaWords(const Channels& c) {
  const Words red = reinterpret_cast<Words>(truncated(c.red));
  const Words green = reinterpret_cast<Words>(truncated(c.green));
  const Words blue = reinterpret_cast<Words>(truncated(c.blue));
  const Words alpha = reinterpret_cast<Words>(truncated(c.alpha));
  return red | green << 8 | blue << 16 | alpha << 24;
}

// A plain row's samples, straight into RGBA8888 words: where the taps share an alpha, by the
// float mix of all four channels at once where this instruction set has it.
template <bool kArea>
inline Words sampleWords(const Frame& f, Ints x, Ints y, Masks active) {
  if constexpr (kArea) {
    return rgbaWords(areaLanes(f, x, y, active));
  } else {
    const BilinearTapLanes t = bilinearTapsOf(f, x, y, active);
    const bool sharedAlpha = tapsShareAlpha(t, active);
#if defined(TESSELON_FLOAT_MIX_BITS)
    if (sharedAlpha) return sharedAlphaWords(t);
#endif
    return rgbaWords(bilinearMixed(t, sharedAlpha));
  }
}

#if defined(TESSELON_FLOAT_MIX_BITS)
// A cut row's bilinear sample kept as RGBA8888 words, its alpha beside them in double lanes:
// the fade and the blend's choices need only alpha, so a batch unpacks its colours only where
// some lane really mixes two samples (about one batch in a hundred of those that blend at all
// at the frei0r filter's settings). The words' alpha byte is stale until cutWords puts the
// final alpha in.
struct PackedSample {
  Words words;
  Doubles alpha;
};

inline PackedSample packedBilinearLanes(const Frame& f, Ints x, Ints y, Masks active) {
  const BilinearTapLanes t = bilinearTapsOf(f, x, y, active);
  // Where the taps share one alpha the sample's alpha is theirs (0 for lanes without taps).
  if (tapsShareAlpha(t, active)) return {sharedAlphaWords(t), asDoubles(reinterpret_cast<Ints>(t.t00 & 0xFFu))};
  const Channels c = bilinearMixed(t, false);
  return {rgbaWords(c), c.alpha};
}

inline PackedSample chosen(Masks m, const PackedSample& a, const PackedSample& b) {
  return {narrowed(m) ? a.words : b.words, m ? a.alpha : b.alpha};
}

inline Channels channelsOfPacked(const PackedSample& s) {
  return {s.alpha, asDoubles(reinterpret_cast<Ints>(s.words & 0xFFu)),
          asDoubles(reinterpret_cast<Ints>((s.words >> 8) & 0xFFu)),
          asDoubles(reinterpret_cast<Ints>((s.words >> 16) & 0xFFu))};
}

// blendedOver on packed samples: where no lane mixes, the top or the bottom sample whole.
inline PackedSample blendedOver(const PackedSample& top, const PackedSample& bottom) {
  const Masks takeTop = steps::blendTakesTop8(bottom.alpha, top.alpha);
  const Masks takeBottom = ~takeTop & steps::blendTakesBottom8(top.alpha);
  if (!anyOf(~(takeTop | takeBottom))) return chosen(takeTop, top, bottom);
  const Channels mixed = blendedOver(channelsOfPacked(top), channelsOfPacked(bottom));
  return {rgbaWords(mixed), mixed.alpha};
}

inline Words cutWords(const PackedSample& s) {
  return (s.words & 0xFFFFFFu) | reinterpret_cast<Words>(truncated(s.alpha)) << 24;
}
#endif

inline Words cutWords(const Channels& c) { return rgbaWords(c); }

// A cut row's samples: bilinear ones packed where this instruction set has the float mix.
template <bool kArea>
inline auto cutSampleLanes(const Frame& f, Ints x, Ints y, Masks active) {
#if defined(TESSELON_FLOAT_MIX_BITS)
  if constexpr (!kArea) {
    return packedBilinearLanes(f, x, y, active);
  } else {
    return areaLanes(f, x, y, active);
  }
#else
  return sampleLanes<kArea>(f, x, y, active);
#endif
}

// The mapping of one batch of lanes: columns x0 .. x0 + kLanes - 1 of a row.
struct LaneCells {
  Doubles lx, cx;  // per column
  Doubles u, v;    // the source offset from the own tile's centre
};

inline LaneCells cellsOf(const ColumnTerms& columns, int32_t x0, double lyM01, double lyM11) {
  // sourceOffsetOf's sums with the column products made once.
  return {loadDoubles(columns.local() + x0), loadDoubles(columns.centre() + x0),
          steps::sourceOffsetOfTerms(lyM01, loadDoubles(columns.localM00() + x0)),
          steps::sourceOffsetOfTerms(lyM11, loadDoubles(columns.localM10() + x0))};
}

struct RowTerms {
  double ly, cy, lyM01, lyM11;
};

inline RowTerms rowTermsOf(const TileMapRecord& r, int32_t y) {
  // tileCellOf's row, step for step.
  const AxisCell cell = cellAlongAxis(steps::cellAxisPositionOf(double(y), r.pixelToLayerY, r.centerY, r.halfTile),
                                      r.tileSize, r.halfTile);
  return {cell.local, steps::cellCentreOf(cell.index, r.tileSize, r.centerY),
          steps::offsetTermOf(cell.local, r.m01), steps::offsetTermOf(cell.local, r.m11)};
}

// Writes the batch's words, with the lanes marked in `perPixel` from the per-pixel kernel.
inline void storeBatch(const FusedFrame& frame, uint32_t* out, int32_t x0, int32_t y, int count, Words words,
                       Masks perPixel) {
  if (anyOf(perPixel)) [[unlikely]] {
    for (int i = 0; i < count; ++i) {
      if (!perPixel[i]) continue;
      const Pixel8 p = referencePixel(frame, x0 + i, y);
      words[i] = uint32_t(p.red) | uint32_t(p.green) << 8 | uint32_t(p.blue) << 16 | uint32_t(p.alpha) << 24;
    }
  }
  if (count == kLanes) [[likely]] {
    std::memcpy(out + x0, &words, sizeof words);
  } else {
    std::memcpy(out + x0, &words, sizeof(uint32_t) * std::size_t(count));
  }
}

template <bool kArea>
void plainRow(const FusedFrame& frame, const Frame& f, int32_t y) {
  const TileMapRecord& r = f.r;
  const RowTerms row = rowTermsOf(r, y);
  uint32_t* out = frame.output + std::size_t(y) * std::size_t(frame.width);
  for (int32_t x0 = 0; x0 < frame.width; x0 += kLanes) {
    const int count = int(std::min<int32_t>(kLanes, frame.width - x0));
    const LaneCells cells = cellsOf(*frame.columns, x0, row.lyM01, row.lyM11);
    const LanePositions at = positionsOf(r, cells.u, cells.cx, cells.v, splat(row.cy));
    storeBatch(frame, out, x0, y, count, sampleWords<kArea>(f, at.x, at.y, at.valid), ~at.valid);
  }
}

template <bool kArea>
void cutRow(const FusedFrame& frame, const Frame& f, int32_t y) {
  const TileMapRecord& r = f.r;
  const RowTerms row = rowTermsOf(r, y);
  const Doubles ly = splat(row.ly);
  const Doubles cy = splat(row.cy);
  uint32_t* out = frame.output + std::size_t(y) * std::size_t(frame.width);
  for (int32_t x0 = 0; x0 < frame.width; x0 += kLanes) {
    const int count = int(std::min<int32_t>(kLanes, frame.width - x0));
    const LaneCells cells = cellsOf(*frame.columns, x0, row.lyM01, row.lyM11);

    // The own tile's sample, clipped to its square with a faded edge. Outside the square the
    // pixel stays as a new output world has it: transparent black.
    const Masks ownOutside = outsideClip(r, cells.u, cells.v);
    const LanePositions own = positionsOf(r, cells.u, cells.cx, cells.v, cy);
    Masks perPixel = ~ownOutside & ~own.valid;
    auto pixel = cutSampleLanes<kArea>(f, own.x, own.y, ~ownOutside & own.valid);
    pixel.alpha = fadedAlpha(r, cells.u, cells.v, pixel.alpha);

    if (r.overlap) {
      // neighbourSideOf: the nearest edge by the cell's diagonals; none at the centre (or NaN).
      const SideTestsOf<Doubles> side = steps::sideTestsOf(cells.lx, ly);
      const Masks hasSide = side.hasSide;
      const Masks forward = side.forward;
      const Masks below = side.below;
      const Masks right = hasSide & forward & ~below;
      const Masks bottom = hasSide & forward & below;
      const Masks left = hasSide & ~forward & below;
      const Masks top = hasSide & ~forward & ~below;
      if (anyOf(hasSide)) {
        const Doubles du = right ? splat(r.stepRight.du)
                                 : bottom ? splat(r.stepBottom.du) : left ? splat(r.stepLeft.du) : splat(r.stepTop.du);
        const Doubles dv = right ? splat(r.stepRight.dv)
                                 : bottom ? splat(r.stepBottom.dv) : left ? splat(r.stepLeft.dv) : splat(r.stepTop.dv);
        const Doubles nu = cells.u + du;
        const Doubles nv = cells.v + dv;
        const Doubles ncx = right ? cells.cx + r.tileSize : left ? cells.cx + (-r.tileSize) : cells.cx;
        const Doubles ncy = bottom ? cy + r.tileSize : top ? cy + (-r.tileSize) : cy;
        const Masks sampled = hasSide & ~outsideClip(r, nu, nv);
        const LanePositions view = positionsOf(r, nu, ncx, nv, ncy);
        perPixel |= sampled & ~view.valid;
        if (anyOf(sampled & view.valid)) {
          auto neighbour = cutSampleLanes<kArea>(f, view.x, view.y, sampled & view.valid);
          neighbour.alpha = fadedAlpha(r, nu, nv, neighbour.alpha);
          // Tiles further left and further up lie on top.
          const Masks ownOnTop = right | bottom;
          const auto blended =
              blendedOver(chosen(ownOnTop, pixel, neighbour), chosen(ownOnTop, neighbour, pixel));
          pixel = chosen(sampled, blended, pixel);
        }
      }
    }
    storeBatch(frame, out, x0, y, count, cutWords(pixel), perPixel);
  }
}

}  // namespace

void renderRows(const FusedFrame& frame, int32_t firstRow, int32_t endRow) {
  const Frame f{*frame.record, reinterpret_cast<const uint32_t*>(frame.input), frame.width, frame.height};
  const bool area = frame.record->sampleParams.x_radius > 0 || frame.record->sampleParams.y_radius > 0;
  for (int32_t y = firstRow; y < endRow; ++y) {
    if (frame.kernel == TileKernel::Cut) {
      area ? cutRow<true>(frame, f, y) : cutRow<false>(frame, f, y);
    } else {
      area ? plainRow<true>(frame, f, y) : plainRow<false>(frame, f, y);
    }
  }
}
