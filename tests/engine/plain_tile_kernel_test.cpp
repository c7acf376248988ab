#include <gtest/gtest.h>

#include "engine/tile_kernels.h"
#include "tests/engine/engine_test_support.h"

namespace tesselon {
namespace {

using test::SamplePosition;
using test::ScriptedSampler;

struct Matrix {
  double m00, m01, m10, m11;
};
constexpr Matrix kDoubleSize{0.5, 0, 0, 0.5};
// Sheared so that summing the source offset in any other order than ly*m01 + lx*m00 + cx
// lands a 16.16 unit lower at (16, 4).
constexpr Matrix kSheared{0.1, 1.1, -1.1, 0.15};

// Tiles of 20 layer units centred on (50, 50), at full resolution, square pixels.
TileMapRecord gridRecord(Matrix m, int64_t fixedOffsetX = 0) {
  TileMapRecord r;
  r.centerX = r.centerY = 50;
  r.tileSize = 20;
  r.halfTile = 10;
  r.m00 = m.m00;
  r.m01 = m.m01;
  r.m10 = m.m10;
  r.m11 = m.m11;
  r.pixelToLayerX = r.pixelToLayerY = 1;
  r.layerToFixedX = r.layerToFixedY = 65536;
  r.fixedOffsetX = fixedOffsetX;
  return r;
}

struct PositionCase {
  const char* name;
  int32_t x, y;
  Matrix matrix;
  int64_t fixedOffsetX;
  SamplePosition expected;
};

const PositionCase kPositionCases[] = {
    // Row y = 10: Y = -30, cell row -2, ly = 0, cy = 10.
    {"LeftEdgeOfCellMinusTwo", 0, 10, kDoubleSize, 0, {327680, 655360}},    // input x 5
    {"CentreOfCellMinusTwo", 10, 10, kDoubleSize, 0, {655360, 655360}},     // input x 10
    {"LastPixelOfCellMinusTwo", 19, 10, kDoubleSize, 0, {950272, 655360}},  // input x 14.5
    // X = -20, an exact multiple of the pitch: the cell on the right, lx = -halfTile.
    {"ExactMultipleBelongsToTheCellOnTheRight", 20, 10, kDoubleSize, 0, {1638400, 655360}},  // input x 25
    // X = -10 = -tileSize/2: floor puts it at the centre of cell -1, not at the edge of cell 0.
    {"NegativePositionsFloor", 30, 10, kDoubleSize, 0, {1966080, 655360}},
    {"FixedOffsetShiftsWholePixels", 0, 10, kDoubleSize, -655360, {327680 - 655360, 655360}},
    {"SumsTheSourceOffsetInOrder", 16, 4, kSheared, 0, {262144, 163840}},
};

class PlainKernelPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(PlainKernelPositionTest, SamplesTheTilesSourcePoint) {
  const PositionCase& c = GetParam();
  TileMapRecord r = gridRecord(c.matrix, c.fixedOffsetX);
  ScriptedSampler<Pixel8> sampler;
  sampler.attachTo(r);
  Pixel8 out{};
  EXPECT_EQ(plainTileKernel(&r, c.x, c.y, nullptr, &out), 0);
  EXPECT_EQ(sampler.calls, std::vector<SamplePosition>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainKernelPositionTest, testing::ValuesIn(kPositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTileKernelTest, CellCentreSamplesThatCentreWhateverTheMatrix) {
  for (const Matrix& m : {kDoubleSize, kSheared, Matrix{-3, 0.25, 7, -0.5}}) {
    TileMapRecord r = gridRecord(m);
    ScriptedSampler<Pixel8> sampler;
    sampler.attachTo(r);
    Pixel8 out{};
    plainTileKernel(&r, 70, 30, nullptr, &out);
    EXPECT_EQ(sampler.calls, (std::vector<SamplePosition>{{70 * 65536, 30 * 65536}}));
  }
}

TEST(PlainTileKernelTest, EachAxisUsesItsOwnPixelSizeFixedScaleAndOffset) {
  // Pixels two layer units wide and one high (layerToFixed 32768 across, 65536 down), the output
  // moved by (-1, 3) whole pixels. Pixel (13, 43): X = 26, 26 - 50 + 10 = -14 lies in column -1
  // at lx = 6 - 10 = -4, centre cx = 30, u = -2, so fx = 28 x 32768 - 65536 = 851968; Y = 43,
  // 43 - 50 + 10 = 3 lies in row 0 at ly = -7, cy = 50, v = -3.5, so fy = 46.5 x 65536 + 196608
  // = 3244032. Any of the three taken from the other axis moves the sample.
  TileMapRecord r = gridRecord(kDoubleSize, -65536);
  r.pixelToLayerX = 2;
  r.layerToFixedX = 32768;
  r.fixedOffsetY = 3 * 65536;
  ScriptedSampler<Pixel8> sampler;
  sampler.attachTo(r);
  Pixel8 out{};
  plainTileKernel(&r, 13, 43, nullptr, &out);
  cutTileKernel8(&r, 13, 43, nullptr, &out);  // Cut Tiles off in the record: no clip, one sample
  EXPECT_EQ(sampler.calls, (std::vector<SamplePosition>{{851968, 3244032}, {851968, 3244032}}));
}

TEST(PlainTileKernelTest, HandsBackTheSamplersResultAndPixel) {
  TileMapRecord r = gridRecord(kDoubleSize);
  ScriptedSampler<Pixel16> sampler;
  sampler.writes = {Pixel16{100, 200, 300, 400}};
  sampler.results = {516};
  sampler.attachTo(r);
  Pixel16 out{};
  EXPECT_EQ(plainTileKernel(&r, 3, 4, nullptr, &out), 516);
  EXPECT_EQ(out, (Pixel16{100, 200, 300, 400}));
}

}  // namespace
}  // namespace tesselon
