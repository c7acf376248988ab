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
  if (image.height() > 0) {
    copyRows(world.row(0), std::size_t(world.rowBytes()), image.data(), image.rowBytes(), image.rowBytes(),
             image.height());
  }
  return world;
}

Image imageFromWorld(const headless::World& world) {
  if (world.height() == 0 || world.width() == 0) return Image(world.width(), world.height(), imageDepthOf(world.depth()));
  return Image::copyOf(world.width(), world.height(), imageDepthOf(world.depth()), world.row(0),
                       std::size_t(world.rowBytes()));
}

}  // namespace tesselon
