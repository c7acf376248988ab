// What the area samplers promise, case by case on tiny worlds: straight-colour weighting,
// transparent outside, rounding, the 16-bit full value, unclamped float, extreme arguments.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "headless_host/callbacks/samplers.h"
#include "headless_host/driver/world.h"
#include "pixel_test_support.h"

namespace tesselon::headless {
namespace {

constexpr PF_Fixed kPx = 65536;

struct Case8 {
  std::string name;
  int32_t width, height;
  std::vector<PF_Pixel> pixels;  // row by row
  PF_Fixed x, y, rx, ry;
  PF_Pixel expected;
};

World makeWorld8(const Case8& c) {
  World world(PixelDepth::Eight, c.width, c.height, testing::worldOptions(4));
  for (int32_t i = 0; i < c.width * c.height; ++i) world.pixel8(i % c.width, i / c.width) = c.pixels[size_t(i)];
  return world;
}

const PF_Pixel kOpaqueWhite{255, 255, 255, 255};
const PF_Pixel kZero{0, 0, 0, 0};

std::vector<Case8> cases8() {
  const std::vector<PF_Pixel> white3x3(9, kOpaqueWhite);
  return {
      {"CentreIsThePixel", 3, 3, {kZero, kZero, kZero, kZero, {200, 10, 20, 30}, kZero, kZero, kZero, kZero}, kPx, kPx, 0, 0,
       {200, 10, 20, 30}},
      {"HalfwayRoundsHalfUp", 2, 1, {{255, 0, 0, 0}, {255, 255, 1, 0}}, kPx / 2, 0, 0, 0, {255, 128, 1, 0}},
      {"QuarterWayWeighsByDistance", 2, 1, {{255, 0, 0, 0}, {255, 200, 0, 0}}, kPx / 4, 0, 0, 0, {255, 50, 0, 0}},
      {"HalfCoveredEdgeKeepsColourHalvesAlpha", 1, 1, {{255, 200, 100, 50}}, -kPx / 2, 0, 0, 0, {128, 200, 100, 50}},
      {"TransparentNeighbourDoesNotDarken", 2, 1, {{255, 200, 100, 50}, {0, 0, 0, 0}}, kPx / 2, 0, 0, 0,
       {128, 200, 100, 50}},
      {"ColourWeighedByAlpha", 2, 1, {{255, 0, 0, 0}, {85, 255, 0, 0}}, kPx / 2, 0, 0, 0, {170, 64, 0, 0}},
      {"ZeroAlphaWeightGivesZero", 2, 1, {{0, 90, 80, 70}, {0, 60, 50, 40}}, kPx / 3, 0, 0, 0, {0, 0, 0, 0}},
      {"FarOutsideIsTransparent", 2, 1, {{255, 90, 80, 70}, {255, 60, 50, 40}}, 40 * kPx, -3 * kPx, 0, 0,
       {0, 0, 0, 0}},
      {"NegativeRadiusIsBilinear", 2, 1, {{255, 0, 0, 0}, {255, 200, 0, 0}}, kPx / 4, 0, -kPx, -1, {255, 50, 0, 0}},
      {"HalfPixelBoxInsideIsThePixel", 3, 3, {kZero, kZero, kZero, kZero, {200, 10, 20, 30}, kZero, kZero, kZero, kZero}, kPx, kPx,
       kPx / 2, kPx / 2, {200, 10, 20, 30}},
      // [-1, 1] meets the world's [-0.5, 2.5] over 1.5 of 2 on each axis: 0.5625 x 255 = 143.4.
      {"BoxAtCornerWeighsCoverage", 3, 3, white3x3, 0, 0, kPx, kPx, {143, 255, 255, 255}},
      // One axis box, the other bilinear halfway to the outside: 0.75 x 0.5 x 255 = 95.6.
      {"BoxAndBilinearMix", 3, 3, white3x3, 0, -kPx / 2, kPx, 0, {96, 255, 255, 255}},
      // A box over two pixels of alphas 255 and 51 averages colour by alpha: (255*10 + 51*250)/306 = 50.
      {"BoxColourWeighedByAlpha", 2, 1, {{255, 10, 0, 0}, {51, 250, 0, 0}}, kPx / 2, 0, kPx / 2, kPx / 2,
       {153, 50, 0, 0}},
  };
}

class Sampler8Behaviour : public ::testing::TestWithParam<Case8> {};

TEST_P(Sampler8Behaviour, GivesExpectedPixel) {
  const Case8& c = GetParam();
  World world = makeWorld8(c);
  PF_Pixel got{7, 7, 7, 7};
  ASSERT_EQ(sampleArea8(world.record(), c.x, c.y, c.rx, c.ry, &got), 0);
  EXPECT_EQ(got.alpha, c.expected.alpha);
  EXPECT_EQ(got.red, c.expected.red);
  EXPECT_EQ(got.green, c.expected.green);
  EXPECT_EQ(got.blue, c.expected.blue);
  EXPECT_TRUE(world.paddingUntouched());
}

INSTANTIATE_TEST_SUITE_P(Cases, Sampler8Behaviour, ::testing::ValuesIn(cases8()),
                         [](const auto& info) { return info.param.name; });

TEST(Sampler16Behaviour, FullIs32768AndLargerInputsClamp) {
  World world(PixelDepth::Sixteen, 2, 1);
  world.pixel16(0, 0) = {32768, 32768, 32768, 0};
  world.pixel16(1, 0) = {32768, 32768, 65535, 0};
  PF_Pixel16 got{};
  ASSERT_EQ(sampleArea16(world.record(), kPx / 4, 0, 0, 0, &got), 0);
  EXPECT_EQ(got.alpha, 32768);
  EXPECT_EQ(got.red, 32768);
  EXPECT_EQ(got.green, 32768);  // 0.75 x 32768 + 0.25 x 65535 exceeds full: clamped
  EXPECT_EQ(got.blue, 0);
  // Half-covered edge: alpha halves (16384), colour stays.
  ASSERT_EQ(sampleArea16(world.record(), -kPx / 2, 0, 0, 0, &got), 0);
  EXPECT_EQ(got.alpha, 16384);
  EXPECT_EQ(got.red, 32768);
}

TEST(SamplerFloatBehaviour, ValuesAreNeitherClampedNorRounded) {
  World world(PixelDepth::Float, 2, 1, testing::worldOptions(16));
  world.pixelFloat(0, 0) = {2.0f, 3.0f, -0.5f, 0.1f};
  world.pixelFloat(1, 0) = {2.0f, 5.0f, -1.5f, 0.2f};
  PF_PixelFloat got{};
  ASSERT_EQ(sampleAreaFloat(world.record(), kPx / 2, 0, 0, 0, &got), 0);
  EXPECT_FLOAT_EQ(got.alpha, 2.0f);
  EXPECT_FLOAT_EQ(got.red, 4.0f);
  EXPECT_FLOAT_EQ(got.green, -1.0f);
  EXPECT_FLOAT_EQ(got.blue, 0.15f);
  // Edge: alpha halves, colour of the covered pixel stays.
  ASSERT_EQ(sampleAreaFloat(world.record(), -kPx / 2, 0, 0, 0, &got), 0);
  EXPECT_FLOAT_EQ(got.alpha, 1.0f);
  EXPECT_FLOAT_EQ(got.red, 3.0f);
  // Box over both pixels: a plain mean, as both alphas are equal.
  ASSERT_EQ(sampleAreaFloat(world.record(), kPx / 2, 0, kPx, kPx / 2, &got), 0);
  EXPECT_FLOAT_EQ(got.alpha, 2.0f);
  EXPECT_FLOAT_EQ(got.red, 4.0f);
  EXPECT_TRUE(world.paddingUntouched());
}

TEST(SamplerFloatBehaviour, ZeroAlphaWeightGivesZero) {
  World world(PixelDepth::Float, 1, 1);
  world.pixelFloat(0, 0) = {0.0f, 0.7f, 0.7f, 0.7f};
  PF_PixelFloat got{9, 9, 9, 9};
  ASSERT_EQ(sampleAreaFloat(world.record(), 0, 0, kPx, kPx, &got), 0);
  EXPECT_EQ(got.alpha, 0.0f);
  EXPECT_EQ(got.red, 0.0f);
  EXPECT_EQ(got.green, 0.0f);
  EXPECT_EQ(got.blue, 0.0f);
}

// Every depth, the extremes of positions and radii: no crash or overflow (the sanitizer build
// checks the memory), a far-outside sample is transparent, and a box covering the world
// keeps the world's colour.
TEST(SamplerExtremes, PositionsAndRadiiOverTheInt32RangeAreSafe) {
  World w8(PixelDepth::Eight, 3, 2);
  World w16(PixelDepth::Sixteen, 3, 2);
  World wf(PixelDepth::Float, 3, 2);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      w8.pixel8(x, y) = {255, 40, 50, 60};
      w16.pixel16(x, y) = {32768, 400, 500, 600};
      wf.pixelFloat(x, y) = {1.0f, 0.25f, 0.5f, 0.75f};
    }
  }
  const PF_Fixed values[] = {INT_MIN, INT_MIN + 1, -kPx, 0, kPx, INT_MAX - 1, INT_MAX};
  const PF_Fixed radii[] = {INT_MIN, 0, 1, kPx, INT_MAX};
  for (PF_Fixed x : values) {
    for (PF_Fixed y : values) {
      for (PF_Fixed r : radii) {
        SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y << " r " << r);
        PF_Pixel p8{};
        PF_Pixel16 p16{};
        PF_PixelFloat pf{};
        ASSERT_EQ(sampleArea8(w8.record(), x, y, r, r, &p8), 0);
        ASSERT_EQ(sampleArea16(w16.record(), x, y, r, r, &p16), 0);
        ASSERT_EQ(sampleAreaFloat(wf.record(), x, y, r, r, &pf), 0);
        const bool farAway = (x < -2 * kPx || x > 4 * kPx || y < -2 * kPx || y > 3 * kPx) && r <= kPx;
        if (farAway) {
          EXPECT_EQ(p8.alpha, 0);
          EXPECT_EQ(p16.alpha, 0);
          EXPECT_EQ(pf.alpha, 0.0f);
        }
        if (r == INT_MAX && x == 0 && y == 0) {
          // The world is a tiny part of the box: colour kept, alpha close to 0.
          EXPECT_EQ(p8.red, 40);
          EXPECT_EQ(p16.blue, 600);
          EXPECT_FLOAT_EQ(pf.green, 0.5f);
          EXPECT_LT(pf.alpha, 1e-6f);
        }
      }
    }
  }
}

// 16-bit values above full (up to 65535) over a box of 65537 pixels in a row (the widest that
// positions and radii reach): the row's sums exceed 64 bits and must not wrap.
TEST(SamplerExtremes, WideSixteenBitRowsOfOutOfRangeValuesDoNotOverflow) {
  World world(PixelDepth::Sixteen, 70000, 1);
  for (int32_t x = 0; x < 70000; ++x) world.pixel16(x, 0) = {65535, 65535, 65535, 1000};
  PF_Pixel16 got{};
  ASSERT_EQ(sampleArea16(world.record(), INT_MAX, 0, INT_MAX, kPx / 2, &got), 0);
  EXPECT_EQ(got.alpha, 32768);
  EXPECT_EQ(got.red, 32768);
  EXPECT_EQ(got.blue, 1000);
}

TEST(SamplerArguments, RefuseMissingOrForeignWorlds) {
  World w8(PixelDepth::Eight, 2, 2);
  World w16(PixelDepth::Sixteen, 2, 2);
  PF_EffectWorld foreign = *w8.record();
  foreign.reserved_long3 = 0;  // not marked by this host
  PF_Pixel p8{1, 2, 3, 4};
  PF_Pixel16 p16{1, 2, 3, 4};
  PF_PixelFloat pf{1, 2, 3, 4};
  EXPECT_EQ(sampleArea8(nullptr, 0, 0, 0, 0, &p8), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea8(&foreign, 0, 0, 0, 0, &p8), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea8(w16.record(), 0, 0, 0, 0, &p8), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea16(w8.record(), 0, 0, 0, 0, &p16), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleAreaFloat(w16.record(), 0, 0, kPx, kPx, &pf), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea8(w8.record(), 0, 0, 0, 0, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(p8.alpha, 1);
  EXPECT_EQ(p16.red, 2);
  EXPECT_EQ(pf.blue, 4.0f);
}

}  // namespace
}  // namespace tesselon::headless
