#include "renderer/command/world_image.h"

#include <cstring>

namespace tesselon {

headless::PixelDepth worldDepthOf(ImageDepth depth) {
  switch (depth) {
    case ImageDepth::Bits8: return headless::PixelDepth::Eight;
    case ImageDepth::Bits16: return headless::PixelDepth::Sixteen;
    case ImageDepth::Float: break;
  }
  return headless::PixelDepth::Float;
}

ImageDepth imageDepthOf(headless::PixelDepth depth) {
  switch (depth) {
    case headless::PixelDepth::Eight: return ImageDepth::Bits8;
    case headless::PixelDepth::Sixteen: return ImageDepth::Bits16;
    case headless::PixelDepth::Float: break;
  }
  return ImageDepth::Float;
}

headless::World worldFromImage(const Image& image) {
  headless::World world(worldDepthOf(image.depth()), image.width(), image.height());
  const auto* source = static_cast<const std::byte*>(image.data());
  for (int32_t y = 0; y < image.height(); ++y) {
    std::memcpy(world.row(y), source + std::size_t(y) * image.rowBytes(), image.rowBytes());
  }
  return world;
}

Image imageFromWorld(const headless::World& world) {
  Image image(world.width(), world.height(), imageDepthOf(world.depth()));
  auto* target = static_cast<std::byte*>(image.data());
  for (int32_t y = 0; y < world.height(); ++y) {
    std::memcpy(target + std::size_t(y) * image.rowBytes(), world.row(y), image.rowBytes());
  }
  return image;
}

}  // namespace tesselon
