#include "image_io/test_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "image_io/image_convert.h"

namespace tesselon {
namespace {

TEST(TestPattern, SizesOutsideOneToTheLimitAreRefused) {
  const PatternSize cases[] = {{0, 10}, {10, 0}, {-1, 10}, {100000, 100000}};
  for (const PatternSize& size : cases) {
    Expected<Image> pattern = makeTestPattern(ImageDepth::Bits8, size);
    ASSERT_FALSE(pattern) << size.width << " x " << size.height;
    EXPECT_NE(pattern.error().find("test pattern size"), std::string::npos) << pattern.error();
  }
  Expected<Image> tiny = makeTestPattern(ImageDepth::Float, {1, 1});
  ASSERT_TRUE(tiny) << tiny.error();
  EXPECT_EQ(tiny.value().at<PF_PixelFloat>(0, 0), (PF_PixelFloat{1, 1, 1, 1}));
}

// One picture at every depth: each depth is the float picture rounded to that depth.
TEST(TestPattern, DepthsShowTheSamePicture) {
  Expected<Image> reference = makeTestPattern(ImageDepth::Float);
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference.value().width(), 1920);
  EXPECT_EQ(reference.value().height(), 1080);
  for (const ImageDepth depth : {ImageDepth::Bits8, ImageDepth::Bits16}) {
    Expected<Image> pattern = makeTestPattern(depth);
    ASSERT_TRUE(pattern);
    const Image expected = convertDepth(reference.value(), depth);
    EXPECT_EQ(std::memcmp(pattern.value().data(), expected.data(), expected.rowBytes() * 1080), 0)
        << depthName(depth);
  }
}

// What the pattern promises to show: a white frame, colour, fine detail and alpha.
TEST(TestPattern, ShowsAFrameColourDetailAndAlpha) {
  Expected<Image> made = makeTestPattern(ImageDepth::Float);
  ASSERT_TRUE(made);
  const Image& p = made.value();
  for (const auto& [x, y] : {std::pair{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}, {960, 0}, {0, 540}}) {
    EXPECT_EQ(p.at<PF_PixelFloat>(x, y), (PF_PixelFloat{1, 1, 1, 1})) << x << ", " << y;
  }
  // Hue across the background: reddish at the left edge, not at a third of the way.
  const PF_PixelFloat left = p.at<PF_PixelFloat>(3, 540), third = p.at<PF_PixelFloat>(640, 20);
  EXPECT_GT(left.red, left.green + 0.3f);
  EXPECT_LT(third.red, third.green);
  // One-pixel checkers in the lower left panel alternate from one pixel to the next.
  const PF_PixelFloat a = p.at<PF_PixelFloat>(100, 700), b = p.at<PF_PixelFloat>(101, 700);
  EXPECT_GT(std::abs(a.red - b.red), 0.5f);
  // The right panel's alpha falls from top to bottom and has a transparent disc in its middle.
  EXPECT_GT(p.at<PF_PixelFloat>(1420, 100).alpha, 0.9f);
  EXPECT_LT(p.at<PF_PixelFloat>(1420, 990).alpha, 0.1f);
  EXPECT_EQ(p.at<PF_PixelFloat>(1632, 540).alpha, 0.0f);
  EXPECT_EQ(p.at<PF_PixelFloat>(960, 540).alpha, 1.0f);
}

}  // namespace
}  // namespace tesselon
