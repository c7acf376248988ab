// The fused rows' float mix of bilinear taps that share one alpha, against the per-pixel
// sampler's colour for the same taps: every lane it does not mark gives that colour, and its
// exact form gives it in every lane, on a grid of fraction pairs with random taps and on inputs
// built to lie next to the roundings' boundaries, where the float rounding does cross and must
// be marked; taps of one value (and so the alpha lanes) are never marked; and for random
// fractions the share of marked lanes is small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "host_pixel_services/sampling.h"

namespace tesselon::testing {
namespace {

// Two pixels' channels a vector, as AVX2 holds them.
using MixFloats = float __attribute__((vector_size(8 * sizeof(float))));
using MixInts = int32_t __attribute__((vector_size(8 * sizeof(int32_t))));
using MixDoubles = double __attribute__((vector_size(8 * sizeof(double))));
#include "frame_renderer/shared_alpha_mix_steps.h"

constexpr int kWidth = 8;

// One channel of a sample: its four taps (top left, top right, bottom left, bottom right) and
// the fractions of its position.
struct ChannelCase {
  int c00, c10, c01, c11;
  int fx, fy;
};

std::ostream& operator<<(std::ostream& out, const ChannelCase& c) {
  return out << "taps " << c.c00 << " " << c.c10 << " " << c.c01 << " " << c.c11 << " at fractions " << c.fx
             << ", " << c.fy;
}

// The per-pixel sampler's colour for the case: opaque taps with the channel in red.
int sampledColour(const ChannelCase& c) {
  auto pixel = [](int value) { return PF_Pixel{255, A_u_char(value), 0, 0}; };
  PF_Pixel pixels[4] = {pixel(c.c00), pixel(c.c10), pixel(c.c01), pixel(c.c11)};
  const pixel_services::PixelBuffer<PF_Pixel> buffer{reinterpret_cast<std::byte*>(pixels), 2, 2,
                                                     int64_t{2 * sizeof(PF_Pixel)}};
  PF_Pixel out{};
  pixel_services::sampleBilinear(buffer, PF_Fixed(c.fx), PF_Fixed(c.fy), &out);
  return out.red;
}

// Whether the exact floor(S / 2^16) + 2^15 (S the weighted sum) has low bits 0 or 0xFFFF: the
// inputs next to a rounding's boundary.
bool nextToABoundary(const ChannelCase& c) {
  const int64_t gx = 65536 - c.fx, gy = 65536 - c.fy;
  const int64_t sum = gy * (gx * c.c00 + c.fx * c.c10) + c.fy * (gx * c.c01 + c.fx * c.c11);
  const int64_t m = (sum >> 16) + 32768;
  return ((m + 1) & 0xFFFF) < 2;
}

struct Tally {
  int64_t lanes = 0;
  int64_t marked = 0;
  int64_t crossed = 0;       // the float result differs from the sampler's
  int64_t nextToBoundary = 0;
};

// Mixes the cases kWidth at a time; an unmarked lane must give the sampler's colour.
Tally mixed(const std::vector<ChannelCase>& cases) {
  Tally tally;
  for (std::size_t i = 0; i < cases.size(); i += kWidth) {
    MixFloats c00{}, c10{}, c01{}, c11{}, hx{}, hy{};
    const int n = int(std::min<std::size_t>(kWidth, cases.size() - i));
    for (int j = 0; j < n; ++j) {
      const ChannelCase& c = cases[i + std::size_t(j)];
      c00[j] = float(c.c00);
      c10[j] = float(c.c10);
      c01[j] = float(c.c01);
      c11[j] = float(c.c11);
      hx[j] = float(c.fx);
      hy[j] = float(c.fy);
    }
    const SharedAlphaMix mix = sharedAlphaMix(c00, c10, c01, c11, hx, hy);
    const MixInts exact = exactSharedAlphaMix(c00, c10, c01, c11, hx, hy);
    for (int j = 0; j < n; ++j) {
      const ChannelCase& c = cases[i + std::size_t(j)];
      const int want = sampledColour(c);
      const int got = mix.rounded[j] >> 16;
      const bool marked = mix.marked[j] != 0;
      EXPECT_TRUE(marked || got == want) << c << ": " << got << ", the sampler " << want;
      EXPECT_EQ(mix.rounded[j] >> 24, 0) << c;
      EXPECT_EQ(exact[j] >> 16, want) << c << ", exactly";
      ++tally.lanes;
      tally.marked += marked;
      tally.crossed += got != want;
      tally.nextToBoundary += nextToABoundary(c);
    }
  }
  return tally;
}

ChannelCase randomTaps(std::mt19937& random) {
  std::uniform_int_distribution<int> channel(0, 255);
  return {channel(random), channel(random), channel(random), channel(random), 0, 0};
}

TEST(SharedAlphaMix, EveryFractionPairOfAGridGivesTheSamplersColourOrIsMarked) {
  std::vector<int> fractions = {0, 1, 2, 255, 256, 16384, 32767, 32768, 32769, 49152, 65534, 65535};
  for (int f = 3; f < 65536; f += 257) fractions.push_back(f);
  std::mt19937 random(29);
  std::vector<ChannelCase> cases;
  for (int fx : fractions) {
    for (int fy : fractions) {
      for (int k = 0; k < 4; ++k) {
        ChannelCase c = randomTaps(random);
        c.fx = fx;
        c.fy = fy;
        cases.push_back(c);
      }
      cases.push_back({0, 255, 255, 0, fx, fy});
      cases.push_back({255, 0, 0, 255, fx, fy});
      cases.push_back({254, 255, 1, 0, fx, fy});
    }
  }
  mixed(cases);
}

TEST(SharedAlphaMix, FewLanesAreMarkedForRandomFractions) {
  std::mt19937 random(31);
  std::uniform_int_distribution<int> fraction(0, 65535);
  std::vector<ChannelCase> cases;
  for (int k = 0; k < 400000; ++k) {
    ChannelCase c = randomTaps(random);
    c.fx = fraction(random);
    c.fy = fraction(random);
    cases.push_back(c);
  }
  const Tally tally = mixed(cases);
  // About two in 65536.
  EXPECT_LT(tally.marked * 5000, tally.lanes) << tally.marked << " of " << tally.lanes;
}

TEST(SharedAlphaMix, InputsNextToTheBoundariesAreMarkedWhereTheFloatRoundingCrosses) {
  // For random taps and x fraction, the y fractions around each point where the exact
  // floor(T) + 2^15 reaches a multiple of 2^16, T = R0 + (R1 - R0) fy / 2^16.
  std::mt19937 random(2027);
  std::uniform_int_distribution<int> fraction(0, 65535);
  std::vector<ChannelCase> cases;
  for (int set = 0; set < 3000; ++set) {
    ChannelCase c = randomTaps(random);
    c.fx = fraction(random);
    const int64_t gx = 65536 - c.fx;
    const int64_t r0 = gx * c.c00 + c.fx * c.c10;
    const int64_t r1 = gx * c.c01 + c.fx * c.c11;
    if (r0 == r1) continue;
    for (int64_t k = 1; k <= 256; ++k) {
      const int64_t boundary = k * 65536 - 32768;
      if ((boundary - r0) * (boundary - r1) > 0) continue;  // not between the rows' mixes
      const int64_t near = (boundary - r0) * 65536 / (r1 - r0);
      for (int64_t fy = near - 3; fy <= near + 3; ++fy) {
        if (fy < 0 || fy > 65535) continue;
        c.fy = int(fy);
        cases.push_back(c);
      }
    }
  }
  const Tally tally = mixed(cases);
  EXPECT_GT(tally.nextToBoundary, 1000);
  // The float rounding does cross here, and every such lane was marked (above).
  EXPECT_GT(tally.crossed, 10) << tally.nextToBoundary << " next to a boundary";
}

TEST(SharedAlphaMix, TapsOfOneValueAreNeverMarked) {
  // As the alpha lanes are: every value at fractions of every size.
  std::vector<ChannelCase> cases;
  for (int value = 0; value < 256; ++value) {
    for (int fx = 0; fx < 65536; fx += 997) {
      for (int fy : {0, 1, 4093, 32768, 65535}) cases.push_back({value, value, value, value, fx, fy});
    }
  }
  const Tally tally = mixed(cases);
  EXPECT_EQ(tally.marked, 0);
  EXPECT_EQ(tally.crossed, 0);
}

}  // namespace
}  // namespace tesselon::testing
