// The samplers' shortcuts (8-bit quotients in double, one path for equal, unequal and zero
// alphas, masks instead of branches, two channels per register) against the straightforward
// references, bit for bit: a table of hard cases, then random images, alphas and positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host_pixel_services/sampling.h"
#include "test_image.h"

namespace tesselon::pixel_services {
namespace {

using testing::TestImage;

constexpr int32_t kPx = 65536;

// Bit for bit; for float, a NaN matches any NaN: which NaN an operation on two of them gives
// follows the order of its operands in the instruction, which is the compiler's choice.
bool sameChannel(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }
template <class Value>
bool sameChannel(Value a, Value b) {
  return a == b;
}

template <class Pixel>
::testing::AssertionResult sameBits(const Pixel& got, const Pixel& want) {
  if (sameChannel(got.alpha, want.alpha) && sameChannel(got.red, want.red) && sameChannel(got.green, want.green) &&
      sameChannel(got.blue, want.blue)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << double(got.alpha) << ", " << double(got.red) << ", "
                                       << double(got.green) << ", " << double(got.blue) << "), want ("
                                       << double(want.alpha) << ", " << double(want.red) << ", "
                                       << double(want.green) << ", " << double(want.blue) << ")";
}

template <class Pixel>
void expectIntegerReference(const TestImage<Pixel>& image, int32_t x, int32_t y, int32_t rx, int32_t ry,
                            uint64_t full) {
  Pixel got{1, 2, 3, 4};
  sampleArea(image.buffer(), x, y, rx, ry, &got);
  EXPECT_TRUE(sameBits(got, testing::referenceSample(image, x, y, rx, ry, full)))
      << "x " << x << " y " << y << " rx " << rx << " ry " << ry;
}

// Two pixels side by side (and a copy of them below), sampled between them.
struct PairCase {
  std::string name;
  uint32_t alpha0, colour0, alpha1, colour1;
  int32_t x, y;
};

template <class Pixel>
TestImage<Pixel> pairImage(const PairCase& c) {
  using V = decltype(Pixel{}.alpha);
  TestImage<Pixel> image(2, 2, 4);
  for (int32_t y = 0; y < 2; ++y) {
    image.at(0, y) = Pixel{V(c.alpha0), V(c.colour0), V(c.colour0 / 2), V(c.colour0 / 3)};
    image.at(1, y) = Pixel{V(c.alpha1), V(c.colour1), V(c.colour1 / 2), V(c.colour1 / 3)};
  }
  return image;
}

std::vector<PairCase> pairCases() {
  return {
      // Colour sums exactly halfway between two integers round up, equal or unequal alphas.
      {"EqualAlphasExactHalf", 255, 10, 255, 11, kPx / 2, 0},
      {"UnequalAlphasExactHalf", 1, 2, 3, 0, kPx / 2, 0},
      {"UnequalAlphasQuarter", 1, 1, 3, 0, kPx / 2, kPx / 3},
      // Halves of the full value, and quotients a hair either side of a half.
      {"FullAndZeroHalfway", 255, 255, 255, 0, kPx / 2, 0},
      {"JustBelowHalf", 200, 7, 200, 8, kPx / 2 - 1, 0},
      {"JustAboveHalf", 200, 7, 200, 8, kPx / 2 + 1, 0},
      // One tap of the smallest weight carries all the alpha.
      {"TinyWeightAlone", 0, 99, 255, 200, 1, 1},
      {"TinyAlphaAlone", 0, 99, 1, 200, kPx - 1, kPx - 1},
      {"ZeroAlphas", 0, 99, 0, 200, kPx / 3, kPx / 5},
      {"OnACentre", 17, 99, 255, 200, kPx, 0},
      {"LastColumnAndRow", 17, 99, 255, 200, kPx, kPx},
  };
}

class SamplerShortcutPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(SamplerShortcutPairs, EightBitEqualsReference) {
  const TestImage<PF_Pixel> image = pairImage<PF_Pixel>(GetParam());
  expectIntegerReference(image, GetParam().x, GetParam().y, 0, 0, 255);
}

TEST_P(SamplerShortcutPairs, SixteenBitEqualsReference) {
  PairCase c = GetParam();
  // The same ratios at 16 bits, and once more at the largest values the channels can hold.
  for (const uint32_t scale : {1u, 128u, 257u}) {
    const PairCase scaled{c.name, std::min(c.alpha0 * scale, 65535u), std::min(c.colour0 * scale, 65535u),
                          std::min(c.alpha1 * scale, 65535u), std::min(c.colour1 * scale, 65535u), c.x, c.y};
    const TestImage<PF_Pixel16> image = pairImage<PF_Pixel16>(scaled);
    expectIntegerReference(image, c.x, c.y, 0, 0, 32768);
  }
}

INSTANTIATE_TEST_SUITE_P(HardCases, SamplerShortcutPairs, ::testing::ValuesIn(pairCases()),
                         [](const auto& info) { return info.param.name; });

// Random images (opaque, one alpha throughout, random alphas, sparse alphas; 16-bit values up
// to 65535) sampled at random positions in and around them, with fractions that favour the
// hard ones (0, 1/2, next to them).
template <class Pixel>
void randomIntegerCases(uint32_t maxValue, uint64_t full, bool withRadii) {
  using V = decltype(Pixel{}.alpha);
  std::mt19937_64 random(12345);
  auto below = [&](uint64_t n) { return uint32_t(random() % n); };
  const int32_t fractions[] = {0, 1, kPx / 2 - 1, kPx / 2, kPx / 2 + 1, kPx - 1};
  for (int imageCase = 0; imageCase < 60; ++imageCase) {
    const int32_t width = 1 + int32_t(below(6)), height = 1 + int32_t(below(5));
    TestImage<Pixel> image(width, height, int32_t(sizeof(Pixel)) * int32_t(below(3)));
    const int alphaKind = imageCase % 4;
    const uint32_t oneAlpha = 1 + below(maxValue);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t alpha = alphaKind == 0   ? std::min<uint32_t>(uint32_t(full), maxValue)
                               : alphaKind == 1 ? oneAlpha
                               : alphaKind == 2 ? below(maxValue + 1)
                                                : (below(4) == 0 ? below(maxValue + 1) : 0);
        image.at(x, y) = Pixel{V(alpha), V(below(maxValue + 1)), V(below(maxValue + 1)), V(below(maxValue + 1))};
      }
    }
    for (int sample = 0; sample < 300; ++sample) {
      auto position = [&](int32_t size) {
        const int32_t whole = int32_t(below(uint64_t(size) + 4)) - 2;
        const int32_t fraction = below(2) == 0 ? fractions[below(6)] : int32_t(below(kPx));
        return whole * kPx + fraction;
      };
      const int32_t x = position(width), y = position(height);
      int32_t rx = 0, ry = 0;
      if (withRadii && below(2) == 0) {
        rx = int32_t(below(4 * kPx));
        ry = below(3) == 0 ? 0 : int32_t(below(4 * kPx));
      }
      expectIntegerReference(image, x, y, rx, ry, full);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(SamplerShortcutsRandom, EightBitEqualsReference) { randomIntegerCases<PF_Pixel>(255, 255, true); }
TEST(SamplerShortcutsRandom, SixteenBitInRangeEqualsReference) { randomIntegerCases<PF_Pixel16>(32768, 32768, true); }
TEST(SamplerShortcutsRandom, SixteenBitUpTo65535EqualsReference) {
  randomIntegerCases<PF_Pixel16>(65535, 32768, true);
}

// Float: the same bits as the straightforward sum, also for infinities, NaN, signed zeros,
// negative and huge values, and for positions on the last row and column.
TEST(SamplerShortcutsFloat, EqualsReferenceBitForBit) {
  const float specials[] = {0.0f,
                            -0.0f,
                            1.0f,
                            0.5f,
                            -2.0f,
                            1e30f,
                            -3e38f,
                            1e-40f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  std::mt19937_64 random(777);
  auto below = [&](uint64_t n) { return uint32_t(random() % n); };
  auto value = [&](bool special) {
    return special ? specials[below(std::size(specials))] : float(int32_t(below(2001)) - 500) / 1000.0f;
  };
  const int32_t fractions[] = {0, 1, kPx / 2, kPx - 1};
  for (int imageCase = 0; imageCase < 80; ++imageCase) {
    const int32_t width = 1 + int32_t(below(5)), height = 1 + int32_t(below(4));
    TestImage<PF_PixelFloat> image(width, height, 16 * int32_t(below(2)));
    const int specialOdds = imageCase % 4 == 0 ? 2 : 12;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const bool opaque = imageCase % 3 == 0;
        image.at(x, y) = PF_PixelFloat{opaque ? 1.0f : value(below(specialOdds) == 0), value(below(specialOdds) == 0),
                                       value(below(specialOdds) == 0), value(below(specialOdds) == 0)};
      }
    }
    for (int sample = 0; sample < 200; ++sample) {
      auto position = [&](int32_t size) {
        const int32_t whole = int32_t(below(uint64_t(size) + 3)) - 1;
        return whole * kPx + (below(2) == 0 ? fractions[below(4)] : int32_t(below(kPx)));
      };
      const int32_t x = position(width), y = position(height);
      PF_PixelFloat got{9, 9, 9, 9};
      sampleBilinear(image.buffer(), x, y, &got);
      ASSERT_TRUE(sameBits(got, testing::referenceBilinearFloat(image, x, y))) << "x " << x << " y " << y;
    }
  }
}

}  // namespace
}  // namespace tesselon::pixel_services
