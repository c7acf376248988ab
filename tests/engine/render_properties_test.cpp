// Whole images through the kernels with a bilinear sampler: properties that hold across
// every pixel and catch faults that a single value would not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/tile_kernels.h"
#include "tests/engine/engine_test_support.h"

namespace tesselon {
namespace {

using test::bilinearSampler8;
using test::fullResolutionInputs;
using test::Image8;
using test::patternImage;
using test::planWithStandardMaths;
using test::renderImage;

TileRenderPlan planOver(const Image8& input, EffectValues params) {
  TileRenderInputs in = fullResolutionInputs(input.width, input.height, params);
  in.inputImage = &input;
  in.sampleFn = &bilinearSampler8;
  return planWithStandardMaths(in);
}

TEST(RenderPropertiesTest, FullTurnAtFullScaleReproducesTheInput) {
  const Image8 input = patternImage(24, 18);
  for (const bool cut : {false, true}) {
    const TileRenderPlan plan = planOver(input, {100, 100, 20, 360, cut});
    ASSERT_EQ(plan.mode, TileRenderMode::MapTiles);
    Image8 out(input.width, input.height);
    if (cut) {
      renderImage(cutTileKernel8, plan.record, out);
    } else {
      renderImage(plainTileKernel, plan.record, out);
    }
    EXPECT_EQ(out, input) << (cut ? "cut" : "plain");
  }
}

// 30 x 40 pixels: half the diagonal is 25, so Tile Size 40 % gives tiles of exactly 10 pixels,
// one of them centred on the image's centre (15, 20).
int32_t tileCentre(int32_t p, int32_t imageCentre) {
  return imageCentre + 10 * int32_t(std::floor((p - imageCentre + 5) / 10.0));
}
int32_t tileCentreX(int32_t x) { return tileCentre(x, 15); }
int32_t tileCentreY(int32_t y) { return tileCentre(y, 20); }

struct MirrorCase {
  const char* name;
  double h, v;
  bool mirrorsX, mirrorsY;
};

const MirrorCase kMirrorCases[] = {
    {"Horizontal", -100, 100, true, false},
    {"Vertical", 100, -100, false, true},
    {"Both", -100, -100, true, true},
};

class MirrorTest : public testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorTest, NegativeScaleMirrorsEachTileAboutItsOwnCentreLine) {
  const MirrorCase& c = GetParam();
  const Image8 input = patternImage(30, 40);
  const TileRenderPlan plan = planOver(input, {c.h, c.v, 40, 0, false});
  ASSERT_EQ(plan.record.tileSize, 10);
  Image8 out(input.width, input.height);
  renderImage(plainTileKernel, plan.record, out);
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x) {
      const int32_t sx = c.mirrorsX ? 2 * tileCentreX(x) - x : x;
      const int32_t sy = c.mirrorsY ? 2 * tileCentreY(y) - y : y;
      const Pixel8 expected = input.contains(sx, sy) ? input.at(sx, sy) : Pixel8{};
      ASSERT_EQ(out.at(x, y), expected) << "at (" << x << ", " << y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrorTest, testing::ValuesIn(kMirrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderPropertiesTest, ShrunkCutTilesStandApartAndClippedPixelsKeepTheirColour) {
  const Image8 input = patternImage(30, 40);
  const TileRenderPlan plan = planOver(input, {50, 50, 40, 0, true});
  ASSERT_EQ(plan.kernel, TileKernel::Cut);
  ASSERT_FALSE(plan.record.overlap);
  const Pixel8 prior{200, 11, 22, 33};
  Image8 out(input.width, input.height, prior);
  renderImage(cutTileKernel8, plan.record, out);
  // u = 2 lx; the clip limit is 5 + 2.828, so local offsets -5, -4 and 4 fall outside.
  const auto clipped = [](int32_t local) { return local == -5 || local == -4 || local == 4; };
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x) {
      const Pixel8 pixel = out.at(x, y);
      const int32_t lx = x - tileCentreX(x), ly = y - tileCentreY(y);
      if (clipped(lx) || clipped(ly)) {
        ASSERT_EQ(pixel, (Pixel8{0, prior.red, prior.green, prior.blue})) << "at (" << x << ", " << y << ")";
        continue;
      }
      // Up to halfTile in u and v the tile shows its input at twice the offset, unfaded.
      const int32_t sx = tileCentreX(x) + 2 * lx, sy = tileCentreY(y) + 2 * ly;
      const bool unfaded = std::abs(lx) <= 2 && std::abs(ly) <= 2;
      if (unfaded && input.contains(sx, sy)) {
        ASSERT_EQ(pixel, input.at(sx, sy)) << "at (" << x << ", " << y << ")";
      } else {
        ASSERT_LT(pixel.alpha, 255) << "at (" << x << ", " << y << ")";
      }
    }
}

}  // namespace
}  // namespace tesselon
