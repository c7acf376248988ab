/*
 * Checks that imageFromWorld keeps every pixel in place, whether it takes over the world's memory
 * or copies it. Each test builds a world whose pixels encode their coordinates, moves it into an
 * Image and compares that with the same formula. The pointer tests tell adoption from copying,
 * which pixel values alone cannot do.
 */
#include "renderer/command/world_image.h"

#include <gtest/gtest.h>

#include <utility>

namespace tesselon {
namespace {

// A float world whose every pixel tells its place.
headless::World numberedWorld(int32_t width, int32_t height, int32_t rowPadding) {
  // Pixel (3, 2) holds {1, 3, 2, 6}, so a shifted row or swapped axes changes some channel.
  headless::World world(headless::PixelDepth::Float, width, height, headless::WorldOptions{rowPadding, 0, 0, {}});
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) world.pixelFloat(x, y) = {1.0f, float(x), float(y), float(x * y)};
  }
  return world;
}

// The sizes come first, so that the loop reads no pixel outside the image.
void expectNumbered(const Image& image, int32_t width, int32_t height) {
  ASSERT_EQ(image.width(), width);
  ASSERT_EQ(image.height(), height);
  ASSERT_EQ(image.depth(), ImageDepth::Float);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      ASSERT_EQ(image.at<PF_PixelFloat>(x, y), (PF_PixelFloat{1.0f, float(x), float(y), float(x * y)})) << x << ", " << y;
    }
  }
}

TEST(ImageFromWorld, APackedWorldBecomesTheImageWithoutACopyAndOutlivesItsWorldObject) {
  Image image;
  const void* rendered = nullptr;
  {
    headless::World world = numberedWorld(7, 5, 0);
    // Noted before the move, while the world still gives its address.
    rendered = world.row(0);
    image = imageFromWorld(std::move(world));
  }
  EXPECT_EQ(image.data(), rendered);
  expectNumbered(image, 7, 5);  // under AddressSanitizer, a read of freed memory fails here
}

TEST(ImageFromWorld, APaddedWorldIsCopiedWithoutItsPadding) {
  headless::World world = numberedWorld(7, 5, 12);
  const Image image = imageFromWorld(std::move(world));
  expectNumbered(image, 7, 5);
}

TEST(ImageFromWorld, ACopyOfAnAdoptedImageHasPixelsOfItsOwn) {
  Image adopted = imageFromWorld(numberedWorld(3, 2, 0));
  Image copy = adopted;
  EXPECT_NE(copy.data(), adopted.data());
  // A write to the copy must not show in the image it came from.
  copy.at<PF_PixelFloat>(1, 1).red = -1.0f;
  EXPECT_EQ(adopted.at<PF_PixelFloat>(1, 1).red, 1.0f);
  Image assigned;
  assigned = adopted;
  adopted = Image();  // the world goes; the copies stay whole
  expectNumbered(assigned, 3, 2);
  copy.at<PF_PixelFloat>(1, 1).red = 1.0f;
  expectNumbered(copy, 3, 2);
}

}  // namespace
}  // namespace tesselon
