/*
 * Checks how planTileRender turns effect settings, image sizes, origins and pixel shape into a
 * plan: clear, copy or map tiles, and for mapping the record and kernel choice that the pixel loop
 * reads. Tables of cases drive the parameterised tests, and single tests hold worked numbers for
 * geometry, matrix, sampling radii and neighbour steps. Inputs start from fullResolutionInputs, a
 * test then changes the fields it is about, and the plan is made with the standard maths
 * functions, except in the last test, which passes counting ones. No kernel runs here; the tests
 * compare the plan's fields.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tile_geometry.h"
#include "tests/engine/engine_test_support.h"

namespace tesselon {
namespace {

using test::fullResolutionInputs;
using test::planWithStandardMaths;

// Scales and tile size are in per cent and rotation in degrees. The values fill EffectValues by
// position, so reordering its fields would silently change the meaning of the cases below.
EffectValues params(double h, double v, double tilePct, double rotation, bool cut = true) {
  return {h, v, tilePct, rotation, cut};
}

// The copy offsets count only when mode is CopyInput; rows with another mode hold zeros as
// fillers.
struct OutcomeCase {
  const char* name;
  EffectValues params;
  int32_t outputOriginX, outputOriginY;
  bool smartRender;
  TileRenderMode mode;
  int32_t copyOffsetX, copyOffsetY;
};

// The rows also fix the order of the decisions: a zero scale clears before the identity test can
// choose a copy. Identity means both scales exactly 100 and rotation exactly 0, so a turn of 360
// degrees is not reduced to 0 and still maps tiles. Tile size and Cut Tiles have no say in it.
const OutcomeCase kOutcomeCases[] = {
    {"ZeroHorizontalScaleClearsEvenWhereItWouldCopy", params(0, 100, 10, 0), 0, 0, false, TileRenderMode::ClearOutput, 0, 0},
    {"ZeroVerticalScaleClears", params(50, 0, 10, 30), 0, 0, false, TileRenderMode::ClearOutput, 0, 0},
    {"DefaultsCopy", EffectValues{}, 0, 0, false, TileRenderMode::CopyInput, 0, 0},
    {"IdentityCopiesWhateverTileSizeAndCut", params(100, 100, 73, 0, false), 0, 0, false, TileRenderMode::CopyInput, 0, 0},
    {"CopyShiftsByTheOrigins", params(100, 100, 10, 0), -10, -20, false, TileRenderMode::CopyInput, -10, -20},
    {"CopyShiftsByTheOriginsOnTheSmartPath", params(100, 100, 10, 0), -10, -20, true, TileRenderMode::CopyInput, -10, -20},
    {"FullTurnMapsTiles", params(100, 100, 10, 360), 0, 0, false, TileRenderMode::MapTiles, 0, 0},
    {"MirrorMapsTiles", params(-100, 100, 10, 0), 0, 0, false, TileRenderMode::MapTiles, 0, 0},
};

class PlanOutcomeTest : public testing::TestWithParam<OutcomeCase> {};

TEST_P(PlanOutcomeTest, ChoosesTheOutcome) {
  const OutcomeCase& c = GetParam();
  TileRenderInputs in = fullResolutionInputs(1920, 1080, c.params);
  in.outputOriginX = c.outputOriginX;
  in.outputOriginY = c.outputOriginY;
  in.smartRender = c.smartRender;
  const TileRenderPlan plan = planWithStandardMaths(in);
  EXPECT_EQ(plan.mode, c.mode);
  if (c.mode == TileRenderMode::CopyInput) {
    EXPECT_EQ(plan.copyOffsetX, c.copyOffsetX);
    EXPECT_EQ(plan.copyOffsetY, c.copyOffsetY);
  }
}

// The row's name becomes part of the test's name, so GoogleTest needs it to be unique in its table
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, PlanOutcomeTest, testing::ValuesIn(kOutcomeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ties the main record fields together for one ordinary setting, so a change to any formula shows
// up as a number that can be recomputed by hand.
TEST(PlanTileRenderTest, WorkedValuesAtThirtyDegrees) {
  TileRenderInputs in = fullResolutionInputs(1920, 1080, params(100, 100, 10, 30));
  in.highQuality = true;
  const TileRenderPlan plan = planWithStandardMaths(in);
  ASSERT_EQ(plan.mode, TileRenderMode::MapTiles);
  const TileMapRecord& r = plan.record;
  // 10 % of half the layer's diagonal: sqrt(1920² + 1080²) = 2202.907, half is 1101.454, a tenth
  // is 110.145.
  EXPECT_DOUBLE_EQ(r.tileSize, 110.14535850411492);
  EXPECT_DOUBLE_EQ(r.halfTile, 55.07267925205746);
  // The limit is the half tile plus the fade band: 55.0727 + 1.414 = 56.4867. At 100 % the band is
  // 1.414 wide, and the fade rate is its reciprocal.
  EXPECT_DOUBLE_EQ(r.limitX, 56.48667925205746);
  EXPECT_DOUBLE_EQ(r.limitY, 56.48667925205746);
  EXPECT_DOUBLE_EQ(r.fadeRateX, 1 / 1.414);
  // Half the fade band plus half a pixel, in 16.16 and truncated: 1.414 / 2 + 0.5 = 1.207, x 65536
  // = 79101.95. The area is ((79101 x 79101) >> 16) x 4 = 95473 x 4 = 381892.
  EXPECT_EQ(r.sampleParams.x_radius, 79101);
  EXPECT_EQ(r.sampleParams.y_radius, 79101);
  EXPECT_EQ(r.sampleParams.area, 381892);
  EXPECT_EQ(r.centerX, 960);
  EXPECT_EQ(r.centerY, 540);
  EXPECT_EQ(r.fixedOffsetX, 0);
  EXPECT_EQ(r.fixedOffsetY, 0);
  // Clockwise turn with y down: u = lx cos + ly sin, v = -lx sin + ly cos.
  EXPECT_NEAR(r.m00, std::sqrt(3.0) / 2, 1e-15);
  EXPECT_NEAR(r.m01, 0.5, 1e-15);
  EXPECT_NEAR(r.m10, -0.5, 1e-15);
  EXPECT_NEAR(r.m11, std::sqrt(3.0) / 2, 1e-15);
  EXPECT_EQ(plan.kernel, TileKernel::Cut);
  EXPECT_TRUE(r.overlap);
}

struct PitchCase {
  const char* name;
  int32_t inputWidth, inputHeight;
  Ratio downsample, pixelAspect;
  double tileSizePct;
  double tileSize, centerX, centerY, layerToFixedX;
};

// Size in pixels, downsampling and pixel aspect combine into layer units: 960 pixels at half
// resolution, or 960 pixels of aspect 2, both span 1920 units, so the pitch and centre stay the
// same while one layer unit becomes half a pixel, 32768 in 16.16. In the last row 1 % of half the
// diagonal is 0.707, which is raised to 2.
const PitchCase kPitchCases[] = {
    {"FullResolution", 1920, 1080, {1, 1}, {1, 1}, 10, 110.14535850411492, 960, 540, 65536},
    {"HalfResolutionKeepsTheLayerGeometry", 960, 540, {1, 2}, {1, 1}, 10, 110.14535850411492, 960, 540, 32768},
    {"WidePixelsKeepTilesSquareInLayerUnits", 960, 1080, {1, 1}, {2, 1}, 10, 110.14535850411492, 960, 540, 32768},
    {"PitchNeverBelowTwo", 100, 100, {1, 1}, {1, 1}, 1, 2, 50, 50, 65536},
};

class TilePitchTest : public testing::TestWithParam<PitchCase> {};

TEST_P(TilePitchTest, MeasuresTheGridInLayerUnits) {
  const PitchCase& c = GetParam();
  // Scales of 50 % keep the plan off the copy path, which 100 % without rotation would take; the
  // test reads the record without checking the mode.
  TileRenderInputs in = fullResolutionInputs(c.inputWidth, c.inputHeight, params(50, 50, c.tileSizePct, 0));
  in.downsampleX = in.downsampleY = c.downsample;
  in.pixelAspect = c.pixelAspect;
  const TileMapRecord r = planWithStandardMaths(in).record;
  EXPECT_DOUBLE_EQ(r.tileSize, c.tileSize);
  EXPECT_EQ(r.halfTile, r.tileSize * 0.5);
  EXPECT_EQ(r.centerX, c.centerX);
  EXPECT_EQ(r.centerY, c.centerY);
  EXPECT_EQ(r.layerToFixedX, c.layerToFixedX);
}

INSTANTIATE_TEST_SUITE_P(Cases, TilePitchTest, testing::ValuesIn(kPitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverlapCase {
  const char* name;
  double h, v;
  bool cutTiles;
  bool overlap;
  TileKernel kernel;
};

// Overlap starts where sqrt(h² + v²), with the scales as fractions, reaches 1, the bound included:
// 60 and 80 give 0.36 + 0.64 = 1. Squaring drops the sign of a mirrored scale.
const OverlapCase kOverlapCases[] = {
    {"ShrunkBelowOneIsOff", 70, 70, true, false, TileKernel::Cut},  // sqrt(0.98) ~ 0.98995
    {"JustAboveOneIsOn", 71, 71, true, true, TileKernel::Cut},      // ~ 1.00409
    {"ExactlyOneIsOn", 60, 80, true, true, TileKernel::Cut},
    {"MirroredScalesCountByMagnitude", -71, 71, true, true, TileKernel::Cut},
    {"CutOffMeansNoOverlapAndPlainKernel", 200, 200, false, false, TileKernel::Plain},
};

class OverlapTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTest, FollowsTheScalesAndCutTiles) {
  const OverlapCase& c = GetParam();
  const TileRenderPlan plan = planWithStandardMaths(fullResolutionInputs(1920, 1080, params(c.h, c.v, 10, 0, c.cutTiles)));
  EXPECT_EQ(plan.record.cutTiles, c.cutTiles);
  EXPECT_EQ(plan.record.overlap, c.overlap);
  EXPECT_EQ(plan.kernel, c.kernel);
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlapTest, testing::ValuesIn(kOverlapCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RadiusCase {
  const char* name;
  double scalePct;
  bool highQuality;
  double fadeWidth;
  int32_t radius, area;
};

// The band is 1.414 divided by the scale: 2.828 at 50 % and 141.4 at 1 %. There 141.4 / 2 + 0.5 =
// 71.2 is capped at 63, and 63 x 65536 = 4128768. Low quality zeroes the radii and area but leaves
// the fade band as it is.
const RadiusCase kRadiusCases[] = {
    {"Unscaled", 100, true, 1.414, 79101, 381892},
    {"OnePercentCapsTheRadiusAt63", 1, true, 141.4, 4128768, 1040449536},
    {"HalfScale", 50, true, 2.828, 125435, 960320},
    {"LowQualityLeavesTheBlockZero", 50, false, 2.828, 0, 0},
};

class SamplingRadiusTest : public testing::TestWithParam<RadiusCase> {};

TEST_P(SamplingRadiusTest, CoversTheFadeBand) {
  const RadiusCase& c = GetParam();
  TileRenderInputs in = fullResolutionInputs(1920, 1080, params(c.scalePct, c.scalePct, 10, 30));
  in.highQuality = c.highQuality;
  const TileMapRecord r = planWithStandardMaths(in).record;
  EXPECT_NEAR(r.limitX - r.halfTile, c.fadeWidth, 1e-9);
  EXPECT_NEAR(r.limitY - r.halfTile, c.fadeWidth, 1e-9);
  EXPECT_NEAR(r.fadeRateX * c.fadeWidth, 1, 1e-12);
  EXPECT_EQ(r.sampleParams.x_radius, c.radius);
  EXPECT_EQ(r.sampleParams.y_radius, c.radius);
  EXPECT_EQ(r.sampleParams.area, c.area);
}

INSTANTIATE_TEST_SUITE_P(Cases, SamplingRadiusTest, testing::ValuesIn(kRadiusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected values differ between the axes in every pair, so taking a scale or pixel size from
// the wrong axis fails.
TEST(PlanTileRenderTest, UnequalScalesOnWidePixelsKeepEachAxisApart) {
  // 200 % x 50 % turned by 30 degrees, pixels twice as wide as high: a pixel is 2 layer units
  // across and 1 down (layerToFixed 32768 and 65536), so the pixel diagonal is 1.5 x 1.414 = 2.121
  // and the fade bands are 2.121 / 2 = 1.0605 in u and 2.121 / 0.5 = 4.242 in v. Radii: u
  // 1.0605 / 2 + 0.5 = 1.03025 x 32768 = 33759.2, v 4.242 / 2 + 0.5 = 2.621 x 65536 = 171769.9;
  // area ((33759 x 171769) >> 16) x 4 = 353924. The matrix divides by each axis's own scale:
  // u = lx cos / 2 + ly sin / 2, v = -lx sin / 0.5 + ly cos / 0.5.
  TileRenderInputs in = fullResolutionInputs(960, 1080, params(200, 50, 10, 30));
  in.pixelAspect = {2, 1};
  in.highQuality = true;
  const TileMapRecord r = planWithStandardMaths(in).record;
  EXPECT_NEAR(r.limitX - r.halfTile, 1.0605, 1e-12);
  EXPECT_NEAR(r.limitY - r.halfTile, 4.242, 1e-12);
  EXPECT_NEAR(r.fadeRateX * 1.0605, 1, 1e-12);
  EXPECT_NEAR(r.fadeRateY * 4.242, 1, 1e-12);
  EXPECT_EQ(r.sampleParams.x_radius, 33759);
  EXPECT_EQ(r.sampleParams.y_radius, 171769);
  // The product is shifted down before the factor of 4; multiplying first would give 353927.
  EXPECT_EQ(r.sampleParams.area, 353924);
  EXPECT_NEAR(r.m00, std::sqrt(3.0) / 4, 1e-15);
  EXPECT_NEAR(r.m01, 0.25, 1e-15);
  EXPECT_NEAR(r.m10, -1, 1e-15);
  EXPECT_NEAR(r.m11, std::sqrt(3.0), 1e-15);
}

// A mirrored scale flips the sign of its matrix entry only. If the fade used the signed scale, the
// band would be negative and limitX would fall inside the half tile.
TEST(PlanTileRenderTest, NegativeScaleMirrorsAndFadesByMagnitude) {
  const TileMapRecord r = planWithStandardMaths(fullResolutionInputs(1920, 1080, params(-100, 100, 10, 0))).record;
  EXPECT_EQ(r.m00, -1);
  EXPECT_EQ(r.m11, 1);
  EXPECT_NEAR(r.m01, 0, 1e-15);
  EXPECT_EQ(r.m10, 0);
  EXPECT_EQ(r.limitX, r.limitY);
  EXPECT_EQ(r.fadeRateX, r.fadeRateY);
  EXPECT_GT(r.fadeRateX, 0);
}

TEST(PlanTileRenderTest, SmartPathMovesTheGridIntoTheOutputFrame) {
  TileRenderInputs in = fullResolutionInputs(100, 100, params(50, 50, 10, 0));
  in.smartRender = true;
  in.layerWidth = 960;  // the layer's own size sets the pitch, here with pixels twice as wide
  in.layerHeight = 1080;
  in.pixelAspect = {2, 1};
  in.inputOriginX = 5;
  in.inputOriginY = 7;
  in.outputOriginX = -10;
  in.outputOriginY = -20;
  const TileMapRecord r = planWithStandardMaths(in).record;
  EXPECT_DOUBLE_EQ(r.tileSize, 110.14535850411492);
  // Output origin minus input origin in whole pixels: -10 - 5 = -15 across and -20 - 7 = -27 down.
  // The centre moves the opposite way, so the two cancel at a tile's centre: 15 pixels are 30
  // layer units, and 30 x 32768 = 15 x 65536.
  EXPECT_EQ(r.fixedOffsetX, -15 * 65536);
  EXPECT_EQ(r.fixedOffsetY, -27 * 65536);
  EXPECT_EQ(r.centerX, 100 * 2 * 0.5 + 15 * 2);  // input centre, minus the shift in layer units
  EXPECT_EQ(r.centerY, 100 * 0.5 + 27);
}

// Seen from the right neighbour, whose centre lies one pitch further on, the same point has lx -
// t. The source offset is linear in lx and ly, so the step is a constant, here du = -t x m00,
// about -63.59, and one test point is enough. Unequal scales and a turn keep all four matrix
// entries non-zero and different.
TEST(PlanTileRenderTest, StepPairsReexpressTheSourceOffsetFromEachNeighbour) {
  const TileMapRecord r = planWithStandardMaths(fullResolutionInputs(1920, 1080, params(150, 80, 10, 30))).record;
  ASSERT_TRUE(r.overlap);
  const double lx = 7.25, ly = -3.5, t = r.tileSize;
  const auto u = [&](double x, double y) { return y * r.m01 + x * r.m00; };
  const auto v = [&](double x, double y) { return y * r.m11 + x * r.m10; };
  const struct {
    StepPair step;
    double neighbourLx, neighbourLy;
  } sides[] = {{r.stepRight, lx - t, ly}, {r.stepBottom, lx, ly - t}, {r.stepLeft, lx + t, ly}, {r.stepTop, lx, ly + t}};
  for (const auto& side : sides) {
    EXPECT_NEAR(u(lx, ly) + side.step.du, u(side.neighbourLx, side.neighbourLy), 1e-9);
    EXPECT_NEAR(v(lx, ly) + side.step.dv, v(side.neighbourLx, side.neighbourLy), 1e-9);
  }
}

// Only its address matters to the test below, which compares it with the one in the record.
int32_t dummySampler(void*, int32_t, int32_t, const SampleParams*, void*) { return 0; }

TEST(PlanTileRenderTest, CarriesTheHostReferencesIntoTheRecord) {
  // Two separate objects, so that swapping the effect and image references would fail.
  int effect = 0, image = 0;
  TileRenderInputs in = fullResolutionInputs(64, 48, params(50, 50, 10, 0));
  in.effectRef = &effect;
  in.inputImage = &image;
  in.sampleFn = &dummySampler;
  const TileMapRecord r = planWithStandardMaths(in).record;
  EXPECT_EQ(r.effectRef, &effect);
  EXPECT_EQ(r.sampleParams.src, &image);
  EXPECT_EQ(r.sampleFn, &dummySampler);
}

// The caller's maths functions are the only ones used, and no more often than needed.
struct MathCalls {
  // Static, so that the lambdas can count without capturing anything; the counts therefore last
  // between plans and are zeroed before each one.
  static inline int cos = 0, sin = 0, sqrt = 0;
};

TEST(PlanTileRenderTest, UsesOnlyTheCallersMathsFunctions) {
  const MathFunctions counting{[](double v) { return ++MathCalls::cos, std::cos(v); },
                               [](double v) { return ++MathCalls::sin, std::sin(v); },
                               [](double v) { return ++MathCalls::sqrt, std::sqrt(v); }};
  for (const bool cut : {false, true}) {
    MathCalls::cos = MathCalls::sin = MathCalls::sqrt = 0;
    const TileRenderPlan plan = planTileRender(fullResolutionInputs(1920, 1080, params(50, 50, 10, 30, cut)), counting);
    EXPECT_EQ(MathCalls::cos, 2);
    EXPECT_EQ(MathCalls::sin, 2);
    // The second root is taken with Cut Tiles on, the setting under which the overlap cases depend
    // on sqrt(h² + v²).
    EXPECT_EQ(MathCalls::sqrt, cut ? 2 : 1);
    EXPECT_EQ(plan.mode, TileRenderMode::MapTiles);
  }
}

}  // namespace
}  // namespace tesselon
