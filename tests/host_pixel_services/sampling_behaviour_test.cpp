// What the area samplers promise, case by case on tiny images: straight-colour weighting,
// transparent outside, rounding, the 16-bit full value, unclamped float, extreme arguments.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "host_pixel_services/sampling.h"
#include "test_image.h"

namespace tesselon::pixel_services {
namespace {

using testing::TestImage;

constexpr PF_Fixed kPx = 65536;

struct Case8 {
  std::string name;
  int32_t width, height;
  std::vector<PF_Pixel> pixels;  // row by row
  PF_Fixed x, y, rx, ry;
  PF_Pixel expected;
};

TestImage<PF_Pixel> makeImage8(const Case8& c) {
  TestImage<PF_Pixel> image(c.width, c.height, 4);
  for (int32_t i = 0; i < c.width * c.height; ++i) image.at(i % c.width, i / c.width) = c.pixels[size_t(i)];
  return image;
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
      // [-1, 1] meets the image's [-0.5, 2.5] over 1.5 of 2 on each axis: 0.5625 x 255 = 143.4.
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
  const TestImage<PF_Pixel> image = makeImage8(c);
  PF_Pixel got{7, 7, 7, 7};
  sampleArea(image.buffer(), c.x, c.y, c.rx, c.ry, &got);
  EXPECT_EQ(got.alpha, c.expected.alpha);
  EXPECT_EQ(got.red, c.expected.red);
  EXPECT_EQ(got.green, c.expected.green);
  EXPECT_EQ(got.blue, c.expected.blue);
  EXPECT_TRUE(image.paddingUntouched());
}

INSTANTIATE_TEST_SUITE_P(Cases, Sampler8Behaviour, ::testing::ValuesIn(cases8()),
                         [](const auto& info) { return info.param.name; });

TEST(Sampler16Behaviour, FullIs32768AndLargerInputsClamp) {
  TestImage<PF_Pixel16> image(2, 1);
  image.at(0, 0) = {32768, 32768, 32768, 0};
  image.at(1, 0) = {32768, 32768, 65535, 0};
  PF_Pixel16 got{};
  sampleArea(image.buffer(), kPx / 4, 0, 0, 0, &got);
  EXPECT_EQ(got.alpha, 32768);
  EXPECT_EQ(got.red, 32768);
  EXPECT_EQ(got.green, 32768);  // 0.75 x 32768 + 0.25 x 65535 exceeds full: clamped
  EXPECT_EQ(got.blue, 0);
  // Half-covered edge: alpha halves (16384), colour stays.
  sampleArea(image.buffer(), -kPx / 2, 0, 0, 0, &got);
  EXPECT_EQ(got.alpha, 16384);
  EXPECT_EQ(got.red, 32768);
}

TEST(SamplerFloatBehaviour, ValuesAreNeitherClampedNorRounded) {
  TestImage<PF_PixelFloat> image(2, 1, 16);
  image.at(0, 0) = {2.0f, 3.0f, -0.5f, 0.1f};
  image.at(1, 0) = {2.0f, 5.0f, -1.5f, 0.2f};
  PF_PixelFloat got{};
  sampleArea(image.buffer(), kPx / 2, 0, 0, 0, &got);
  EXPECT_FLOAT_EQ(got.alpha, 2.0f);
  EXPECT_FLOAT_EQ(got.red, 4.0f);
  EXPECT_FLOAT_EQ(got.green, -1.0f);
  EXPECT_FLOAT_EQ(got.blue, 0.15f);
  // Edge: alpha halves, colour of the covered pixel stays.
  sampleArea(image.buffer(), -kPx / 2, 0, 0, 0, &got);
  EXPECT_FLOAT_EQ(got.alpha, 1.0f);
  EXPECT_FLOAT_EQ(got.red, 3.0f);
  // Box over both pixels: a plain mean, as both alphas are equal.
  sampleArea(image.buffer(), kPx / 2, 0, kPx, kPx / 2, &got);
  EXPECT_FLOAT_EQ(got.alpha, 2.0f);
  EXPECT_FLOAT_EQ(got.red, 4.0f);
  EXPECT_TRUE(image.paddingUntouched());
}

TEST(SamplerFloatBehaviour, ZeroAlphaWeightGivesZero) {
  TestImage<PF_PixelFloat> image(1, 1);
  image.at(0, 0) = {0.0f, 0.7f, 0.7f, 0.7f};
  PF_PixelFloat got{9, 9, 9, 9};
  sampleArea(image.buffer(), 0, 0, kPx, kPx, &got);
  EXPECT_EQ(got.alpha, 0.0f);
  EXPECT_EQ(got.red, 0.0f);
  EXPECT_EQ(got.green, 0.0f);
  EXPECT_EQ(got.blue, 0.0f);
}

// Every depth, the extremes of positions and radii: no crash or overflow (the sanitizer build
// checks the memory), a far-outside sample is transparent, and a box covering the image
// keeps the image's colour.
TEST(SamplerExtremes, PositionsAndRadiiOverTheInt32RangeAreSafe) {
  TestImage<PF_Pixel> w8(3, 2);
  TestImage<PF_Pixel16> w16(3, 2);
  TestImage<PF_PixelFloat> wf(3, 2);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) {
      w8.at(x, y) = {255, 40, 50, 60};
      w16.at(x, y) = {32768, 400, 500, 600};
      wf.at(x, y) = {1.0f, 0.25f, 0.5f, 0.75f};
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
        sampleArea(w8.buffer(), x, y, r, r, &p8);
        sampleArea(w16.buffer(), x, y, r, r, &p16);
        sampleArea(wf.buffer(), x, y, r, r, &pf);
        const bool farAway = (x < -2 * kPx || x > 4 * kPx || y < -2 * kPx || y > 3 * kPx) && r <= kPx;
        if (farAway) {
          EXPECT_EQ(p8.alpha, 0);
          EXPECT_EQ(p16.alpha, 0);
          EXPECT_EQ(pf.alpha, 0.0f);
        }
        if (r == INT_MAX && x == 0 && y == 0) {
          // The image is a tiny part of the box: colour kept, alpha close to 0.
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
  TestImage<PF_Pixel16> image(70000, 1);
  for (int32_t x = 0; x < 70000; ++x) image.at(x, 0) = {65535, 65535, 65535, 1000};
  PF_Pixel16 got{};
  sampleArea(image.buffer(), INT_MAX, 0, INT_MAX, kPx / 2, &got);
  EXPECT_EQ(got.alpha, 32768);
  EXPECT_EQ(got.red, 32768);
  EXPECT_EQ(got.blue, 1000);
}

}  // namespace
}  // namespace tesselon::pixel_services
