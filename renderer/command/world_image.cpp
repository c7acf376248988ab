/*
 * Carries pixels between images and host worlds. An input image is lent to a world without
 * copying, so the image has to outlive that world. On the way back a const world is copied, while
 * a world given up by its owner becomes the image's memory if its rows are packed.
 */
#include "renderer/command/world_image.h"

#include <cstring>
#include <memory>
#include <utility>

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
  if (image.empty()) return headless::World(worldDepthOf(image.depth()), image.width(), image.height());
  // The plug-in only reads its input layer, so the world can show the image's own pixels.
  return headless::World::borrowing(worldDepthOf(image.depth()), image.width(), image.height(),
                                    int32_t(image.rowBytes()),
                                    static_cast<std::byte*>(const_cast<void*>(image.data())));
}

Image imageFromWorld(const headless::World& world) {
  if (world.height() == 0 || world.width() == 0) return Image(world.width(), world.height(), imageDepthOf(world.depth()));
  return Image::copyOf(world.width(), world.height(), imageDepthOf(world.depth()), world.row(0),
                       std::size_t(world.rowBytes()));
}

Image imageFromWorld(headless::World&& world) {
  const ImageDepth depth = imageDepthOf(world.depth());
  const int32_t width = world.width(), height = world.height();
  // Packed means no bytes after a row's pixels: at 8 bits a row 100 wide must take exactly 400
  // bytes, and one of 416 is copied. Empty worlds also go to the copying overload, which returns
  // before touching row 0.
  if (width == 0 || height == 0 || std::size_t(world.rowBytes()) != std::size_t(width) * bytesPerPixel(depth)) {
    return imageFromWorld(std::as_const(world));
  }
  auto owner = std::make_shared<headless::World>(std::move(world));
  // Fetched before the call, since owner is moved from among its arguments, whose evaluation order
  // is not fixed.
  void* pixels = owner->row(0);
  return Image::adopting(width, height, depth, pixels, std::move(owner));
}

}  // namespace tesselon
