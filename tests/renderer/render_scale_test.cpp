#include "renderer/command/render_scale.h"

#include <gtest/gtest.h>

namespace tesselon {
namespace {

TEST(ScaledSize, RoundsUpAndKeepsAPixel) {
  struct Case {
    int32_t size;
    PF_RationalScale scale;
    int32_t scaled;
  };
  const Case cases[] = {{1920, {1, 2}, 960}, {1921, {1, 2}, 961}, {1080, {1, 3}, 360}, {1081, {1, 3}, 361},
                        {7, {1, 1}, 7},      {1, {1, 4}, 1},      {3, {2, 3}, 2},      {2147483647, {1, 2}, 1073741824}};
  for (const Case& c : cases) EXPECT_EQ(scaledSize(c.size, c.scale), c.scaled) << c.size << " " << c.scale.num << "/" << c.scale.den;
}

// The colour of a transparent pixel must not bleed into its neighbours when they are averaged.
TEST(ScaleForRender, AveragesColourWeightedByAlpha) {
  Image image(2, 1, ImageDepth::Bits16);
  image.at<PF_Pixel16>(0, 0) = {0, 32768, 0, 0};      // transparent red
  image.at<PF_Pixel16>(1, 0) = {32768, 0, 0, 32768};  // opaque blue
  const Image half = scaleForRender(image, PF_RationalScale{1, 2}, PF_RationalScale{1, 1});
  ASSERT_EQ(half.width(), 1);
  ASSERT_EQ(half.height(), 1);
  ASSERT_EQ(half.depth(), ImageDepth::Bits16);
  EXPECT_EQ(half.at<PF_Pixel16>(0, 0), (PF_Pixel16{16384, 0, 0, 32768}));
}

TEST(ScaleForRender, FullScaleIsACopy) {
  Image image(3, 2, ImageDepth::Float);
  image.at<PF_PixelFloat>(2, 1) = {0.25f, 2.0f, -1.0f, 0.5f};  // kept as it is, out of range or not
  const Image same = scaleForRender(image, PF_RationalScale{1, 1}, PF_RationalScale{2, 2});
  EXPECT_EQ(same.at<PF_PixelFloat>(2, 1), image.at<PF_PixelFloat>(2, 1));
}

}  // namespace
}  // namespace tesselon
