/*
 * Checks the factors that convert between image pixels, layer units and 16.16 positions. A pixel's
 * width in layer units is the pixel aspect divided by the horizontal downsampling ratio, its
 * height uses the vertical ratio alone, and each fixed-point scale is 65536 divided by the
 * matching size.
 */
#include <gtest/gtest.h>

#include "engine/tile_geometry.h"

namespace tesselon {
namespace {

struct ScaleCase {
  const char* name;
  Ratio downsampleX, downsampleY, pixelAspect;
  ScaleFactors expected;
};

// In the last row pixels measure 4 by 2 layer units, so the mean is 3 and the scales are 65536 / 4
// = 16384 and 65536 / 2 = 32768.
const ScaleCase kScaleCases[] = {
    {"FullResolutionSquare", {1, 1}, {1, 1}, {1, 1}, {1, 1, 1, 1, 65536, 65536}},
    {"HalfResolution", {1, 2}, {1, 2}, {1, 1}, {2, 1, 2, 2, 32768, 32768}},
    // A pixel twice as wide as high covers two layer units horizontally.
    {"PixelAspectTwoToOne", {1, 1}, {1, 1}, {2, 1}, {1.5, 0.5, 2, 1, 32768, 65536}},
    {"QuarterWideByHalfHigh", {1, 4}, {1, 2}, {1, 1}, {3, 1, 4, 2, 16384, 32768}},
};

class ScaleFactorsTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleFactorsTest, ConvertsBetweenImagePixelsAndLayerUnits) {
  const ScaleCase& c = GetParam();
  const ScaleFactors sf = computeScaleFactors(c.downsampleX, c.downsampleY, c.pixelAspect);
  // Exact equality works because these expected values are all representable as binary fractions.
  EXPECT_EQ(sf.meanPixelToLayer, c.expected.meanPixelToLayer);
  EXPECT_EQ(sf.inverseAspect, c.expected.inverseAspect);
  EXPECT_EQ(sf.pixelToLayerX, c.expected.pixelToLayerX);
  EXPECT_EQ(sf.pixelToLayerY, c.expected.pixelToLayerY);
  EXPECT_EQ(sf.layerToFixedX, c.expected.layerToFixedX);
  EXPECT_EQ(sf.layerToFixedY, c.expected.layerToFixedY);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleFactorsTest, testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesselon
