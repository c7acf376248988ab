// Positions, radii and offsets that leave the int32 range saturate to its bounds instead of
// overflowing, while every value that fits stays exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/tile_kernels.h"
#include "tests/engine/engine_test_support.h"

namespace tesselon {
namespace {

using test::fullResolutionInputs;
using test::planWithStandardMaths;
using test::SamplePosition;
using test::ScriptedSampler;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr double kFixedOne = 65536;

// Compares a recorded 16.16 coordinate with the true one: the nearest bound when the true
// value is well outside the int32 range, within one unit of it when well inside.
void expectSaturatedOrExact(int32_t recorded, double truth, const char* axis, int32_t pixel) {
  if (truth > 2147483648.0 + 1e6) {
    EXPECT_EQ(recorded, kMax) << axis << " at " << pixel;
  } else if (truth < -2147483648.0 - 1e6) {
    EXPECT_EQ(recorded, kMin) << axis << " at " << pixel;
  } else if (std::abs(truth) < 2147483648.0 - 1e6) {
    EXPECT_NEAR(recorded, truth, 1) << axis << " at " << pixel;
  }
}

TEST(SamplePositionSaturationTest, OnePercentScaleWithHugeTilesOnAnUltraHdLayer) {
  // Tiles of 4406 layer units: the whole layer lies in the tile centred on (1920, 1080), and
  // the source offsets, 100 times the local ones, reach 192000 pixels, 1.26e10 in 16.16.
  for (const bool cut : {false, true}) {
    TileRenderInputs in = fullResolutionInputs(3840, 2160, {1, 1, 200, 0, cut});
    in.highQuality = true;
    TileMapRecord r = planWithStandardMaths(in).record;
    ScriptedSampler<Pixel8> sampler;
    sampler.attachTo(r);
    Pixel8 out{};
    for (const int32_t y : {0, 1080, 2159})
      for (int32_t x = 0; x < 3840; ++x) {
        sampler.calls.clear();
        cut ? cutTileKernel8(&r, x, y, nullptr, &out) : plainTileKernel(&r, x, y, nullptr, &out);
        if (cut) {
          // The clip keeps the cut kernel's own samples within the tile's square.
          const bool inside = std::abs(x - 1920) * 100.0 <= r.limitX && std::abs(y - 1080) * 100.0 <= r.limitY;
          ASSERT_EQ(sampler.calls.size(), inside ? 1u : 0u) << x << ", " << y;
          if (!inside) continue;
        }
        ASSERT_EQ(sampler.calls.size(), 1u);
        expectSaturatedOrExact(sampler.calls[0].x, (1920 + (x - 1920) * 100.0) * kFixedOne, "x", x);
        expectSaturatedOrExact(sampler.calls[0].y, (1080 + (y - 1080) * 100.0) * kFixedOne, "y", y);
      }
  }
}

TEST(SamplePositionSaturationTest, PlainKernelReachesBothBoundsOnTheUltraHdLayer) {
  TileMapRecord r = planWithStandardMaths(fullResolutionInputs(3840, 2160, {1, 1, 200, 0, false})).record;
  ScriptedSampler<Pixel8> sampler;
  sampler.attachTo(r);
  Pixel8 out{};
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{3839, 2159}, std::pair{1920, 1080}})
    plainTileKernel(&r, x, y, nullptr, &out);
  EXPECT_EQ(sampler.calls, (std::vector<SamplePosition>{
                               {kMin, kMin}, {kMax, kMax}, {1920 * 65536, 1080 * 65536}}));
}

struct OriginCase {
  const char* name;
  int32_t outputOriginX, outputOriginY, inputOriginX, inputOriginY;
  int64_t fixedOffsetX, fixedOffsetY;
  SamplePosition atOutputOrigin;  // the sample of output pixel (0, 0)
};

const OriginCase kOriginCases[] = {
    {"FarRightAndUp", 40000, -40000, 0, 0, int64_t{40000} * 65536, int64_t{-40000} * 65536, {kMax, kMin}},
    {"FarLeftAndDown", -40000, 40000, 0, 0, int64_t{-40000} * 65536, int64_t{40000} * 65536, {kMin, kMax}},
    // The origins' difference itself overflows int32.
    {"OppositeEndsOfTheRange", kMax, kMin, kMin, kMax, (int64_t{kMax} - kMin) * 65536, (int64_t{kMin} - kMax) * 65536,
     {kMax, kMin}},
};

class FarApartOriginsTest : public testing::TestWithParam<OriginCase> {};

TEST_P(FarApartOriginsTest, OffsetsStayExactAndPositionsSaturate) {
  const OriginCase& c = GetParam();
  // Half resolution, so that the grid's centre lies 2^33 layer units away in the last case
  // and the tile index of output pixel (0, 0) exceeds the int32 range.
  TileRenderInputs in = fullResolutionInputs(64, 64, {50, 50, 1, 0, true});
  in.downsampleX = in.downsampleY = {1, 2};
  in.layerWidth = in.layerHeight = 128;
  in.smartRender = true;
  in.outputOriginX = c.outputOriginX;
  in.outputOriginY = c.outputOriginY;
  in.inputOriginX = c.inputOriginX;
  in.inputOriginY = c.inputOriginY;
  TileMapRecord r = planWithStandardMaths(in).record;
  EXPECT_EQ(r.fixedOffsetX, c.fixedOffsetX);
  EXPECT_EQ(r.fixedOffsetY, c.fixedOffsetY);

  ScriptedSampler<Pixel8> sampler;
  sampler.attachTo(r);
  Pixel8 out{};
  plainTileKernel(&r, 0, 0, nullptr, &out);
  cutTileKernel8(&r, 0, 0, nullptr, &out);
  EXPECT_EQ(sampler.calls, (std::vector<SamplePosition>{c.atOutputOrigin, c.atOutputOrigin}));

  // Where the input's centre lies in the output frame (if that is an int32 pixel), the sample
  // lands exactly on the input's centre, however far the offset carried the position.
  const int64_t centreX = 32 - (int64_t{c.outputOriginX} - c.inputOriginX);
  const int64_t centreY = 32 - (int64_t{c.outputOriginY} - c.inputOriginY);
  if (std::abs(centreX) < kMax && std::abs(centreY) < kMax) {
    sampler.calls.clear();
    plainTileKernel(&r, int32_t(centreX), int32_t(centreY), nullptr, &out);
    EXPECT_EQ(sampler.calls, (std::vector<SamplePosition>{{32 * 65536, 32 * 65536}}));
  }

  in.paramValues = {100, 100, 10, 0, true};
  const TileRenderPlan copy = planWithStandardMaths(in);
  ASSERT_EQ(copy.mode, TileRenderMode::CopyInput);
  EXPECT_EQ(copy.copyOffsetX, std::clamp<int64_t>(int64_t{c.outputOriginX} - c.inputOriginX, kMin, kMax));
  EXPECT_EQ(copy.copyOffsetY, std::clamp<int64_t>(int64_t{c.outputOriginY} - c.inputOriginY, kMin, kMax));
}

INSTANTIATE_TEST_SUITE_P(Cases, FarApartOriginsTest, testing::ValuesIn(kOriginCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SamplePositionSaturationTest, RadiiAndAreaSaturate) {
  // An absurd up-sampling factor turns the 63-unit radius cap into 4.1e11 in 16.16.
  TileRenderInputs in = fullResolutionInputs(64, 64, {1, 1, 10, 0, true});
  in.downsampleX = in.downsampleY = {100000, 1};
  in.highQuality = true;
  const TileMapRecord r = planWithStandardMaths(in).record;
  EXPECT_EQ(r.sampleParams.x_radius, kMax);
  EXPECT_EQ(r.sampleParams.y_radius, kMax);
  EXPECT_EQ(r.sampleParams.area, kMax);
}

struct MalformedCase {
  const char* name;
  void (*adjust)(TileMapRecord&);
  int32_t x, y;
  SamplePosition expected;
};

TileMapRecord unitGridRecord() {
  TileMapRecord r;
  r.tileSize = 20;
  r.halfTile = 10;
  r.m00 = r.m11 = 1;
  r.pixelToLayerX = r.pixelToLayerY = 1;
  r.layerToFixedX = r.layerToFixedY = 65536;
  return r;
}

const MalformedCase kMalformedCases[] = {
    {"CancellingOffsetIsExact",  // -40000 pixels in the output frame, moved back by 40010
     [](TileMapRecord& r) { r.fixedOffsetX = int64_t{40010} * 65536; }, -40000, 0, {10 * 65536, 0}},
    // The NaN reaches v too, through lx * m10.
    {"NanPositionSamplesZero", [](TileMapRecord& r) { r.centerX = std::numeric_limits<double>::quiet_NaN(); }, 5, 3,
     {0, 0}},
    {"CellIndexBeyondInt32", [](TileMapRecord& r) { r.pixelToLayerX = 1e12; }, 1000, 0, {kMax, 0}},
    {"NegativeCellIndexBeyondInt32", [](TileMapRecord& r) { r.pixelToLayerX = 1e12; }, -1000, 0, {kMin, 0}},
};

class MalformedRecordTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedRecordTest, SamplesADefinedPosition) {
  const MalformedCase& c = GetParam();
  TileMapRecord r = unitGridRecord();
  c.adjust(r);
  ScriptedSampler<Pixel8> sampler;
  sampler.attachTo(r);
  Pixel8 out{};
  plainTileKernel(&r, c.x, c.y, nullptr, &out);
  EXPECT_EQ(sampler.calls, std::vector<SamplePosition>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedRecordTest, testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesselon
