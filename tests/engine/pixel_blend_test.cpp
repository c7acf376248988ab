#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/pixel_blend.h"
#include "engine/tile_arithmetic.h"
#include "tests/engine/engine_test_support.h"

namespace tesselon {
namespace {

template <typename Pixel>
struct BlendCase {
  const char* name;
  Pixel top, bottom, expected;
};

// Runs one case with a separate out, with out the same pixel as top, and as bottom.
template <typename Pixel, typename Blend>
void expectBlend(const BlendCase<Pixel>& c, Blend blend) {
  Pixel separate{};
  blend(c.top, c.bottom, separate);
  EXPECT_EQ(separate, c.expected) << c.name;
  Pixel top = c.top;
  blend(top, c.bottom, top);
  EXPECT_EQ(top, c.expected) << c.name << " (out is top)";
  Pixel bottom = c.bottom;
  blend(c.top, bottom, bottom);
  EXPECT_EQ(bottom, c.expected) << c.name << " (out is bottom)";
}

const BlendCase<Pixel8> kBlend8Cases[] = {
    {"HalfOverHalf", {128, 200, 100, 50}, {128, 0, 50, 250}, {192, 133, 83, 116}},
    {"HalfOverOpaque", {128, 255, 0, 0}, {255, 0, 0, 255}, {255, 128, 0, 127}},
    // Alpha 10 + 20 - floor(200 / 255) = 30, where rounding the product would give 29. Weights
    // d = 255 x 10 = 2550 and e = 20 x 245 = 4900: red 255 x 2550 / 7450 = 87.28, green
    // 50 x 4900 / 7450 = 32.89 (rounding gives 33), blue 164.4; dividing by 255 x alpha or
    // flooring e / 255 first lands elsewhere.
    {"FaintOverFaint", {10, 255, 0, 0}, {20, 0, 50, 250}, {30, 87, 32, 164}},
    {"OpaqueTopWins", {255, 1, 2, 3}, {77, 200, 100, 50}, {255, 1, 2, 3}},
    {"TransparentBottomGivesTheTopEvenIfTransparent", {0, 1, 2, 3}, {0, 9, 9, 9}, {0, 1, 2, 3}},
    {"TransparentTopGivesTheBottom", {0, 1, 2, 3}, {40, 9, 8, 7}, {40, 9, 8, 7}},
};

TEST(BlendOver8Test, Cases) {
  for (const auto& c : kBlend8Cases) expectBlend(c, blendOver8);
}

// The fused rows take the 8-bit blend's integer steps in doubles: a b / 255 through a rounded
// reciprocal, and the channels' divisions rounded before they are truncated. Both must give the
// integer steps' results for every pair of alphas that mixes, with channels at both ends and
// between (the largest numerators and the quotients just below an integer among them).
TEST(BlendOver8Test, TheStepsInDoublesGiveTheIntegerStepsForEveryPairOfAlphas) {
  using InDoubles = DoubleChannelLane<ScalarLane>;
  const uint32_t channels[] = {0, 1, 2, 3, 85, 127, 128, 170, 252, 253, 254, 255};
  for (uint32_t a = 0; a <= 255; ++a) {
    for (uint32_t b = 0; b <= 255; ++b) {
      ASSERT_EQ(InDoubles::productOver255(double(a), double(b)), double(IntegerChannelLane::productOver255(a, b)))
          << a << " x " << b;
      if (blendTakesTop8(a, b) || blendTakesBottom8(b)) continue;
      const BlendWeights8<uint32_t> weights = blendWeights8(a, b);
      const BlendWeights8<double> doubleWeights = blendWeights8(double(a), double(b));
      for (const uint32_t top : channels) {
        for (const uint32_t bottom : channels) {
          ASSERT_EQ(blendedChannel8<InDoubles>(double(top), double(bottom), doubleWeights,
                                               doubleWeights.top + doubleWeights.bottom),
                    double(blendedChannel8<IntegerChannelLane>(top, bottom, weights, weights.top + weights.bottom)))
              << "alphas " << b << " over " << a << ", channels " << top << " over " << bottom;
        }
      }
    }
  }
}

const BlendCase<Pixel16> kBlend16Cases[] = {
    {"HalfOverHalf", {16384, 20000, 10000, 5000}, {16384, 0, 5000, 30000}, {24576, 13333, 8333, 13333}},
    {"HalfOverOpaque", {16384, 32768, 0, 0}, {32768, 0, 0, 32768}, {32768, 16384, 0, 16384}},
    // The bottom's floored weight is 0: it adds to alpha but not to colour.
    {"FlooredBottomWeight", {1, 32768, 32768, 32768}, {1, 0, 0, 0}, {2, 32768, 32768, 32768}},
    // Every step leaves a remainder of a half or more, so rounding anywhere changes a channel:
    // a x b = 768000000 = 23437.5 x 32768, alpha 56000 - 23437 = 32563; w = (8768 x 32000) >> 15
    // = floor(8562.5) = 8562, so b + w = 32562, one below alpha; red 480000000 / 32562 = 14741.1,
    // green (240000000 + 42810000) / 32562 = 8685.4, blue (120000000 + 256860000) / 32562 = 11573.6.
    {"RemaindersOfAHalf", {24000, 20000, 10000, 5000}, {32000, 0, 5000, 30000}, {32563, 14741, 8685, 11573}},
    {"OpaqueTopWins", {32768, 1, 2, 3}, {500, 900, 800, 700}, {32768, 1, 2, 3}},
    {"TransparentBottomGivesTheTopEvenIfTransparent", {0, 1, 2, 3}, {0, 9, 9, 9}, {0, 1, 2, 3}},
    {"TransparentTopGivesTheBottom", {0, 1, 2, 3}, {40, 9, 8, 7}, {40, 9, 8, 7}},
};

TEST(BlendOver16Test, Cases) {
  for (const auto& c : kBlend16Cases) expectBlend(c, blendOver16);
}

const BlendCase<PixelFloat> kBlendFloatCases[] = {
    {"HalfOverHalf", {0.5f, 0.8f, 0.4f, 0.2f}, {0.5f, 0, 0.2f, 1}, {0.75f, 0.53333336f, 0.33333334f, 0.46666667f}},
    {"QuarterOverOpaque", {0.25f, 1, 0.5f, 0}, {1, 0, 0, 1}, {1, 0.25f, 0.125f, 0.75f}},
    // Cases whose channels round differently unless every operation is rounded to a 32-bit float
    // in the order given: the reciprocal of e + b formed or kept in double, a division by e + b
    // instead of the reciprocal, e as a - a x b, alpha as a + b x (1 - a), or a fused
    // multiply-add each change at least one channel of each row. Expected values: each + - x /
    // on two floats done in double and rounded to float (exact for a single operation).
    {"RoundsLikeFloatA", {0.35f, 0.1f, 0.7f, 0}, {0.65f, 0.6f, 0.6f, 0.9f},
     {0.772500038f, 0.373462796f, 0.645307541f, 0.492233008f}},
    {"RoundsLikeFloatB", {0.7f, 0.4f, 0.7f, 0.7f}, {0.85f, 0.3f, 0.3f, 0.9f},
     {0.954999924f, 0.373298436f, 0.59319365f, 0.753403068f}},
    {"TransparentBottomGivesTheTopEvenIfTransparent", {0, 1, 2, 3}, {0, 9, 9, 9}, {0, 1, 2, 3}},
    {"NegativeBottomAlphaCountsAsTransparent", {0.5f, 1, 2, 3}, {-0.5f, 9, 9, 9}, {0.5f, 1, 2, 3}},
    {"TransparentTopGivesTheBottom", {0, 1, 2, 3}, {0.4f, 9, 8, 7}, {0.4f, 9, 8, 7}},
};

TEST(BlendOverFloatTest, Cases) {
  for (const auto& c : kBlendFloatCases) expectBlend(c, blendOverFloat);
}

TEST(BlendOverFloatTest, NanBottomAlphaRunsTheBlend) {
  const PixelFloat top{0.5f, 0.8f, 0.4f, 0.2f};
  const PixelFloat bottom{std::numeric_limits<float>::quiet_NaN(), 0, 0.2f, 1};
  PixelFloat out{};
  blendOverFloat(top, bottom, out);
  EXPECT_TRUE(std::isnan(out.alpha));
  EXPECT_TRUE(std::isnan(out.red));
  EXPECT_TRUE(std::isnan(out.green));
  EXPECT_TRUE(std::isnan(out.blue));
}

}  // namespace
}  // namespace tesselon
