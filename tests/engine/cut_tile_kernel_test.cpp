#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/tile_kernels.h"
#include "tests/engine/engine_test_support.h"

namespace tesselon {
namespace {

using test::SamplePosition;
using test::ScriptedSampler;

constexpr int32_t kFixedOne = 65536;

template <typename Pixel>
int32_t cutKernel(TileMapRecord& r, int32_t x, int32_t y, Pixel& out) {
  if constexpr (std::is_same_v<Pixel, Pixel8>) return cutTileKernel8(&r, x, y, nullptr, &out);
  if constexpr (std::is_same_v<Pixel, Pixel16>) return cutTileKernel16(&r, x, y, nullptr, &out);
  if constexpr (std::is_same_v<Pixel, PixelFloat>) return cutTileKernelFloat(&r, x, y, nullptr, &out);
}

// halfTile 10 and fade bands of the given widths in u and v. The matrix doubles the local offset
// and a pixel is a quarter layer unit, so output pixel (2u, 2v) shows source offset (u, v) exactly.
TileMapRecord fadeRecord(double fadeWidthX, double fadeWidthY) {
  TileMapRecord r;
  r.tileSize = 20;
  r.halfTile = 10;
  r.m00 = r.m11 = 2;
  r.pixelToLayerX = r.pixelToLayerY = 0.25;
  r.layerToFixedX = r.layerToFixedY = kFixedOne;
  r.limitX = fadeWidthX + r.halfTile;
  r.limitY = fadeWidthY + r.halfTile;
  r.fadeRateX = 1 / fadeWidthX;
  r.fadeRateY = 1 / fadeWidthY;
  r.cutTiles = true;
  return r;
}
TileMapRecord fadeRecord(double fadeWidth) { return fadeRecord(fadeWidth, fadeWidth); }

struct FadedAlphaCase {
  const char* name;
  double u, v, fadeWidthX, fadeWidthY;
  bool sampled;
  uint8_t alpha8;
  uint16_t alpha16;
  float alphaFloat;
};

const FadedAlphaCase kFadedAlphaCases[] = {
    {"InsideHalfTile", 9.5, 3, 1.414, 1.414, true, 255, 32768, 1.0f},
    {"PastHalfTileInU", 10.5, 0, 1.414, 1.414, true, 164, 21181, 0.64639324f},
    {"PastHalfTileInBoth", 10.5, 10.5, 1.414, 1.414, true, 106, 13691, 0.41782418f},
    {"BeyondTheLimitIsClipped", 11.5, 0, 1.414, 1.414, false, 0, 0, 0.0f},
    {"ExactlyAtTheLimitIsSampledAndFadesToZero", 10.5, 0, 0.5, 0.5, true, 0, 0, 0.0f},
    // A render at unequal scales: fade bands 1 in u and 4 in v, so rates 1 and 0.25, limits 11
    // and 14, every value exact in binary. F = (1 - 0.5 x 1) x (1 - 3 x 0.25) = 0.5 x 0.25 =
    // 0.125: 255 x 0.125 = 31.875 truncates to 31, 32768 x 0.125 = 4096. Either rate in the
    // other axis gives 0.5 x (1 - 3) = -1 or 0.875 x 0.25 = 0.21875 (55).
    {"UnequalRatesFadeEachAxisByItsOwn", 10.5, 13, 1, 4, true, 31, 4096, 0.125f},
    // v = 12 lies inside v's limit 14 though beyond u's 11: F = 1 - 2 x 0.25 = 0.5 (127.5 -> 127).
    {"VerticalLimitIsItsOwn", 0, 12, 1, 4, true, 127, 16384, 0.5f},
    // u = 12 lies beyond u's limit 11 though inside v's 14.
    {"HorizontalLimitIsItsOwn", 12, 0, 1, 4, false, 0, 0, 0.0f},
};

template <typename Pixel>
void expectFadedAlpha(const FadedAlphaCase& c, Pixel opaque, decltype(Pixel::alpha) expectedAlpha) {
  TileMapRecord r = fadeRecord(c.fadeWidthX, c.fadeWidthY);
  ScriptedSampler<Pixel> sampler;
  sampler.writes = {opaque};
  sampler.results = {0};
  sampler.attachTo(r);
  Pixel out = opaque;  // what the output held before: a clip must keep its colours
  out.alpha = opaque.alpha / 2;
  EXPECT_EQ(cutKernel(r, int32_t(2 * c.u), int32_t(2 * c.v), out), 0);
  EXPECT_EQ(sampler.calls.size(), c.sampled ? 1u : 0u);
  Pixel expected = opaque;
  expected.alpha = expectedAlpha;
  EXPECT_EQ(out, expected);
}

class FadedAlphaTest : public testing::TestWithParam<FadedAlphaCase> {};

TEST_P(FadedAlphaTest, FadesOnlyAlphaAtEveryDepth) {
  const FadedAlphaCase& c = GetParam();
  expectFadedAlpha<Pixel8>(c, {255, 10, 20, 30}, c.alpha8);
  expectFadedAlpha<Pixel16>(c, {32768, 1000, 2000, 3000}, c.alpha16);
  expectFadedAlpha<PixelFloat>(c, {1.0f, 0.25f, 0.5f, 0.75f}, c.alphaFloat);
}

INSTANTIATE_TEST_SUITE_P(Cases, FadedAlphaTest, testing::ValuesIn(kFadedAlphaCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutTileKernelTest, FloatNanAndNegativeAlphasCountAsPresentAndNegativeZeroAsAbsent) {
  // At (u, v) = (10.5, 0) the fade is 0.6463932107496464: a negative alpha is faded like any
  // other (-0.5 x 0.6463932 = -0.32319662 as a float), a NaN stays NaN, -0.0 is left alone.
  const struct {
    float alpha, faded;
  } cases[] = {{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()},
               {-0.0f, -0.0f},
               {-0.5f, -0.32319662f}};
  for (const auto& c : cases) {
    TileMapRecord r = fadeRecord(1.414);
    ScriptedSampler<PixelFloat> sampler;
    sampler.writes = {PixelFloat{c.alpha, 0.25f, 0.5f, 0.75f}};
    sampler.attachTo(r);
    PixelFloat out{};
    cutTileKernelFloat(&r, 21, 0, nullptr, &out);
    if (std::isnan(c.faded)) {
      EXPECT_TRUE(std::isnan(out.alpha));
    } else {
      EXPECT_EQ(out.alpha, c.faded) << c.alpha;
      EXPECT_EQ(std::signbit(out.alpha), std::signbit(c.faded)) << c.alpha;
    }
    EXPECT_EQ(out.red, 0.25f);
    EXPECT_EQ(out.green, 0.5f);
    EXPECT_EQ(out.blue, 0.75f);
  }
}

// 200 % both ways, no rotation, tiles of 20 centred on (50, 50), overlap on.
TileMapRecord doubleSizeRecord() {
  TileMapRecord r;
  r.centerX = r.centerY = 50;
  r.tileSize = 20;
  r.halfTile = 10;
  r.m00 = r.m11 = 0.5;
  r.limitX = r.limitY = 10.707;
  r.fadeRateX = r.fadeRateY = 1 / 0.707;
  r.stepRight = {-10, 0};
  r.stepBottom = {0, -10};
  r.stepLeft = {10, 0};
  r.stepTop = {0, 10};
  r.cutTiles = r.overlap = true;
  r.pixelToLayerX = r.pixelToLayerY = 1;
  r.layerToFixedX = r.layerToFixedY = kFixedOne;
  return r;
}

constexpr Pixel8 kOwn{255, 10, 20, 30};
constexpr Pixel8 kNeighbour{255, 200, 100, 50};

struct OverlapCase {
  const char* name;
  int32_t lx, ly;                       // in the tile centred on (50, 50)
  std::vector<SamplePosition> samples;  // in whole input pixels
  Pixel8 expected;
};

const OverlapCase kOverlapCases[] = {
    {"CentreTakesOneSample", 0, 0, {{50, 50}}, kOwn},
    // u = 4 from its own centre, u' = 4 - 10 = -6 from the right neighbour's centre 70.
    {"RightNeighbourLiesBelow", 8, 0, {{54, 50}, {64, 50}}, kOwn},
    // u = -4, u' = -4 + 10 = 6 from the left neighbour's centre 30, drawn on top.
    {"LeftNeighbourLiesOnTop", -8, 0, {{46, 50}, {36, 50}}, kNeighbour},
    {"BottomNeighbourLiesBelow", 0, 8, {{50, 54}, {50, 64}}, kOwn},
    {"TopNeighbourLiesOnTop", 0, -8, {{50, 46}, {50, 36}}, kNeighbour},
};

class NeighbourOverlapTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(NeighbourOverlapTest, SamplesAcrossTheNearestEdgeAndStacks) {
  const OverlapCase& c = GetParam();
  TileMapRecord r = doubleSizeRecord();
  ScriptedSampler<Pixel8> sampler;
  sampler.writes = {kOwn, kNeighbour};
  sampler.attachTo(r);
  Pixel8 out{};
  EXPECT_EQ(cutTileKernel8(&r, 50 + c.lx, 50 + c.ly, nullptr, &out), 0);
  std::vector<SamplePosition> expectedCalls;
  for (const SamplePosition& p : c.samples) expectedCalls.push_back({p.x * kFixedOne, p.y * kFixedOne});
  EXPECT_EQ(sampler.calls, expectedCalls);
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NeighbourOverlapTest, testing::ValuesIn(kOverlapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutTileKernelTest, NeighbourBeyondTheLimitIsNotSampled) {
  TileMapRecord r = doubleSizeRecord();
  r.stepRight = {-19, 0};  // u' = 4 - 19 = -15, past -limitX
  ScriptedSampler<Pixel8> sampler;
  sampler.writes = {kOwn, kNeighbour};
  sampler.attachTo(r);
  Pixel8 out{};
  cutTileKernel8(&r, 58, 50, nullptr, &out);
  EXPECT_EQ(sampler.calls.size(), 1u);
  EXPECT_EQ(out, kOwn);
}

TEST(CutTileKernelTest, NeighbourIsClippedAndFadedByTheVerticalLimitAndRate) {
  // 200 % x 100 %: fade bands 0.5 in u and 2 in v (rates 2 and 0.5, limits 10.5 and 12).
  // The pixel at (lx, ly) = (0, -9) lies on the Top side; from the tile above, v' = -9 + 20 = 11:
  // inside v's limit though beyond u's, F = 1 - (11 - 10) x 0.5 = 0.5, so the neighbour's alpha
  // 255 becomes 127 (127.5 truncated). Drawn over the opaque own sample: alpha 255, weights
  // 255 x 127 = 32385 and 255 x 128 = 32640, red (200 x 32385 + 10 x 32640) / 65025 = 104.6,
  // green 59.8, blue 39.96, each truncated.
  TileMapRecord r = doubleSizeRecord();
  r.m11 = 1;
  r.limitX = 10.5;
  r.limitY = 12;
  r.fadeRateX = 2;
  r.fadeRateY = 0.5;
  r.stepBottom = {0, -20};
  r.stepTop = {0, 20};
  ScriptedSampler<Pixel8> sampler;
  sampler.writes = {kOwn, kNeighbour};
  sampler.attachTo(r);
  Pixel8 out{};
  cutTileKernel8(&r, 50, 41, nullptr, &out);
  EXPECT_EQ(sampler.calls.size(), 2u);
  EXPECT_EQ(out, (Pixel8{255, 104, 59, 39}));
}

struct ResultCase {
  const char* name;
  TileMapRecord record;
  int32_t x, y;
  std::vector<std::optional<Pixel8>> writes;
  std::vector<int32_t> results;
  int32_t expectedResult;
  Pixel8 expected;
};

const Pixel8 kPrior{9, 1, 2, 3};  // the output pixel before the kernel runs
const Pixel8 kHalfNeighbour{128, 200, 100, 50};
const Pixel8 kHalfOwn{128, 10, 20, 30};

const ResultCase kResultCases[] = {
    {"OwnSampleErrorIsReturned", doubleSizeRecord(), 50, 50, {kOwn}, {5}, 5, kOwn},
    {"NeighbourResultReplacesTheOwn", doubleSizeRecord(), 42, 50, {kOwn, kNeighbour}, {5, 0}, 0, kNeighbour},
    // The blend still runs on what the failing sampler wrote: half the neighbour over the own.
    {"NeighbourErrorIsReturnedAfterTheBlend", doubleSizeRecord(), 42, 50, {kOwn, kHalfNeighbour}, {0, 7}, 7,
     {255, 105, 60, 40}},
    // A failing sampler that writes nothing leaves the cleared neighbour transparent: the half
    // transparent own sample stays as it is (a neighbour that kept any earlier pixel would be
    // blended over it and raise its alpha).
    {"NeighbourFailingWithoutWritingLeavesTheOwn", doubleSizeRecord(), 42, 50, {kHalfOwn, std::nullopt}, {0, 7}, 7,
     kHalfOwn},
    {"ClippedWithoutNeighbourReturnsZero", fadeRecord(1.414), 23, 0, {kOwn}, {9}, 0, {0, 1, 2, 3}},
};

class CutKernelResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(CutKernelResultTest, ReturnsTheLastSamplersResult) {
  const ResultCase& c = GetParam();
  TileMapRecord r = c.record;
  ScriptedSampler<Pixel8> sampler;
  sampler.writes = c.writes;
  sampler.results = c.results;
  sampler.attachTo(r);
  Pixel8 out = kPrior;
  EXPECT_EQ(cutTileKernel8(&r, c.x, c.y, nullptr, &out), c.expectedResult);
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutKernelResultTest, testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutTileKernelTest, SumsTheSourceOffsetInOrder) {
  // The sheared matrix of the plain kernel's tests: any other order of ly*m01 + lx*m00 + cx
  // samples a 16.16 unit lower.
  TileMapRecord r = doubleSizeRecord();
  r.m00 = 0.1;
  r.m01 = 1.1;
  r.m10 = -1.1;
  r.m11 = 0.15;
  r.overlap = false;
  r.limitX = r.limitY = 100;
  ScriptedSampler<Pixel8> sampler;
  sampler.attachTo(r);
  Pixel8 out{};
  cutTileKernel8(&r, 16, 4, nullptr, &out);
  EXPECT_EQ(sampler.calls, (std::vector<SamplePosition>{{262144, 163840}}));
}

TEST(CutTileKernelTest, ClippedOwnSampleGivesWayToTheNeighbourOnEverySide) {
  // 75 % turned by 30 degrees: near each edge of a tile, pixels outside the tile's own square
  // that the neighbour's square still covers. The four lie symmetrically, one per side.
  const TileMapRecord planned = test::planWithStandardMaths(test::fullResolutionInputs(30, 40, {75, 75, 37, 30, true})).record;
  ASSERT_TRUE(planned.overlap);
  const Pixel8 neighbour{255, 1, 2, 3};
  std::vector<uint8_t> alphas;
  for (const auto& [x, y] : {std::pair{1, 22} /* right */, std::pair{13, 6} /* bottom */,
                             std::pair{29, 18} /* left */, std::pair{17, 34} /* top */}) {
    TileMapRecord r = planned;
    ScriptedSampler<Pixel8> sampler;
    sampler.writes = {neighbour};
    sampler.attachTo(r);
    Pixel8 out{200, 9, 9, 9};
    plainTileKernel(&r, x, y, nullptr, &out);  // the plain kernel samples the pixel's own tile
    const SamplePosition own = sampler.calls.at(0);
    sampler.calls.clear();
    out = {200, 9, 9, 9};
    cutTileKernel8(&r, x, y, nullptr, &out);
    ASSERT_EQ(sampler.calls.size(), 1u) << x << ", " << y;
    EXPECT_NE(sampler.calls[0], own) << x << ", " << y;
    EXPECT_EQ(out, (Pixel8{out.alpha, 1, 2, 3})) << x << ", " << y;
    alphas.push_back(out.alpha);
  }
  EXPECT_GT(alphas[0], 0);
  EXPECT_LT(alphas[0], 255);  // faded: the pixel lies in the neighbour's edge band
  EXPECT_EQ(alphas, std::vector<uint8_t>(4, alphas[0]));
}

}  // namespace
}  // namespace tesselon
