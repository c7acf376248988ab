/*
 * Allocates pixel memory and builds, copies and exposes images on top of it. An image holds its
 * pixels in a vector of its depth's pixel type or points at a block kept alive by a shared owner;
 * data() gives the start of either, so that row and pixel access need not know which. copyOf takes
 * its memory from uncleared and fills it with copyRows, and copying an adopted image goes the same
 * way.
 */
#include "image_io/image.h"

#include <sys/mman.h>

#include <cstring>

#include "image_io/row_threads.h"

namespace tesselon {

void* allocatePixelMemory(std::size_t bytes) {
  constexpr std::size_t kLargePage = std::size_t(2) << 20;
  // Below 4 MB plain malloc serves. Zero bytes ask for one, since malloc(0) may return null and
  // would pass for a lack of memory.
  if (bytes < 2 * kLargePage) {
    void* memory = std::malloc(bytes == 0 ? 1 : bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }
  // aligned_alloc wants a size that is a multiple of the alignment: 5,000,000 bytes round up to 3
  // × 2,097,152 = 6,291,456.
  const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* memory = std::aligned_alloc(kLargePage, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  // Only a request: where the system keeps no large pages free, nothing changes.
  (void)::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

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

Image::Image(int32_t width, int32_t height, ImageDepth depth)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), depth_(depth) {
  const std::size_t count = pixelCount();
  switch (depth) {
    // Passing a pixel value makes the allocator's construct copy it into each element; the count
    // alone, as in uncleared, leaves them unset.
    case ImageDepth::Bits8: storage_.emplace<PixelVector<PF_Pixel8>>(count, PF_Pixel8{}); break;
    case ImageDepth::Bits16: storage_.emplace<PixelVector<PF_Pixel16>>(count, PF_Pixel16{}); break;
    case ImageDepth::Float: storage_.emplace<PixelVector<PF_PixelFloat>>(count, PF_PixelFloat{}); break;
  }
}

Image Image::uncleared(int32_t width, int32_t height, ImageDepth depth) {
  Image image;
  image.width_ = width < 0 ? 0 : width;
  image.height_ = height < 0 ? 0 : height;
  image.depth_ = depth;
  const std::size_t count = image.pixelCount();
  switch (depth) {
    case ImageDepth::Bits8: image.storage_.emplace<PixelVector<PF_Pixel8>>(count); break;
    case ImageDepth::Bits16: image.storage_.emplace<PixelVector<PF_Pixel16>>(count); break;
    case ImageDepth::Float: image.storage_.emplace<PixelVector<PF_PixelFloat>>(count); break;
  }
  return image;
}

Image Image::copyOf(int32_t width, int32_t height, ImageDepth depth, const void* rows, std::size_t rowStride) {
  Image image = uncleared(width, height, depth);
  copyRows(image.data(), image.rowBytes(), rows, rowStride, image.rowBytes(), image.height());
  return image;
}

Image Image::adopting(int32_t width, int32_t height, ImageDepth depth, void* pixels, std::shared_ptr<void> owner) {
  Image image;
  image.width_ = width < 0 ? 0 : width;
  image.height_ = height < 0 ? 0 : height;
  image.depth_ = depth;
  // The block must hold pixelCount() pixels of this depth.
  image.storage_ = Adopted{pixels, std::move(owner)};
  return image;
}

Image::Image(const Image& other) : width_(other.width_), height_(other.height_), depth_(other.depth_) {
  if (std::holds_alternative<Adopted>(other.storage_)) {
    // Its own pixels, so that the copy and the original never write into each other.
    *this = copyOf(width_, height_, depth_, other.data(), rowBytes());
  } else {
    storage_ = other.storage_;
  }
}

Image& Image::operator=(const Image& other) {
  // The copy is finished before this image changes, so a std::bad_alloc leaves its old pixels in
  // place.
  if (this != &other) *this = Image(other);
  return *this;
}

void copyRows(void* target, std::size_t targetStride, const void* source, std::size_t sourceStride,
              std::size_t rowBytes, int32_t rows) {
  // Rows may be copied at the same time, so target rows must not overlap: targetStride has to be
  // at least rowBytes.
  forEachRow(rows, [&](int32_t y) {
    std::memcpy(static_cast<std::byte*>(target) + std::size_t(y) * targetStride,
                static_cast<const std::byte*>(source) + std::size_t(y) * sourceStride, rowBytes);
  });
}

void* Image::data() {
  return std::visit(
      [](auto& pixels) -> void* {
        if constexpr (std::is_same_v<std::decay_t<decltype(pixels)>, Adopted>) {
          return pixels.pixels;
        } else {
          return pixels.data();
        }
      },
      storage_);
}

// The other overload changes nothing in the image, so one lookup serves both.
const void* Image::data() const { return const_cast<Image*>(this)->data(); }

}  // namespace tesselon
