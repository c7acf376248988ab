/*
 * Allocates an image's pixels in the type that its depth selects and gives untyped access to them.
 * The depth passed at construction decides which buffer type storage_ holds, and data() visits
 * whichever one is there.
 */
#include "renderer/image_io/image.h"

namespace tesselon {

std::size_t bytesPerPixel(ImageDepth depth) {
  switch (depth) {
    case ImageDepth::Bits8: return sizeof(PF_Pixel8);
    case ImageDepth::Bits16: return sizeof(PF_Pixel16);
    case ImageDepth::Float: break;
  }
  return sizeof(PF_PixelFloat);
}

std::string_view depthName(ImageDepth depth) {
  switch (depth) {
    case ImageDepth::Bits8: return "8";
    case ImageDepth::Bits16: return "16";
    case ImageDepth::Float: break;
  }
  return "float";
}

// Negative sizes become zero, and every channel starts at zero, so a new image is transparent
// black.
Image::Image(int32_t width, int32_t height, ImageDepth depth)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), depth_(depth) {
  const std::size_t count = pixelCount();
  switch (depth) {
    case ImageDepth::Bits8: storage_.emplace<std::vector<PF_Pixel8>>(count, PF_Pixel8{}); break;
    case ImageDepth::Bits16: storage_.emplace<std::vector<PF_Pixel16>>(count, PF_Pixel16{}); break;
    case ImageDepth::Float: storage_.emplace<std::vector<PF_PixelFloat>>(count, PF_PixelFloat{}); break;
  }
}

void* Image::data() {
  return std::visit([](auto& pixels) -> void* { return pixels.data(); }, storage_);
}

// With no pixels the pointer may be null, so check for emptiness before dereferencing it.
const void* Image::data() const {
  return std::visit([](const auto& pixels) -> const void* { return pixels.data(); }, storage_);
}

}  // namespace tesselon
