#pragma once
// An image in memory, laid out as the host lays out its worlds' pixels: rows from
// top to bottom, each pixel alpha, red, green, blue, colours not multiplied by alpha.
// 8-bit full = 255, 16-bit full = 32768, float full = 1.0.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host_interface/pf_basic_types.h"

// The host's pixels compared channel by channel (float channels by value).
constexpr bool operator==(const PF_Pixel8& a, const PF_Pixel8& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}
constexpr bool operator==(const PF_Pixel16& a, const PF_Pixel16& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}
constexpr bool operator==(const PF_PixelFloat& a, const PF_PixelFloat& b) {
  return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

namespace tesselon {

enum class ImageDepth { Bits8, Bits16, Float };

// Memory for pixels, given back with std::free. A block of several megabytes starts on a 2 MB
// boundary and is asked of the system in 2 MB pages: it is faulted in (and cleared by the
// kernel) once per 2 MB rather than once per 4 kB page as it is first written, and given back as
// fast. Throws std::bad_alloc.
void* allocatePixelMemory(std::size_t bytes);

// Leaves the elements of a vector of pixels as they come from memory until written, so that an
// image about to be filled by a copy is not first cleared (which costs a pass over its memory).
template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  // A frame's memory (several megabytes) starts on a 2 MB boundary and is asked for in 2 MB
  // pages (see allocatePixelMemory).
  T* allocate(std::size_t n) { return static_cast<T*>(allocatePixelMemory(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
};
template <class P>
using PixelVector = std::vector<P, UnclearedAllocator<P>>;

// Copies rows of rowBytes bytes, the rows spread over OpenImageIO's threads.
void copyRows(void* target, std::size_t targetStride, const void* source, std::size_t sourceStride,
              std::size_t rowBytes, int32_t rows);

std::size_t bytesPerPixel(ImageDepth depth);
// "8", "16" or "float", the words the command line uses.
std::string_view depthName(ImageDepth depth);

template <class P>
constexpr ImageDepth depthOf() {
  if constexpr (std::is_same_v<P, PF_Pixel8>) {
    return ImageDepth::Bits8;
  } else if constexpr (std::is_same_v<P, PF_Pixel16>) {
    return ImageDepth::Bits16;
  } else {
    static_assert(std::is_same_v<P, PF_PixelFloat>, "not a host pixel type");
    return ImageDepth::Float;
  }
}

class Image {
 public:
  Image() = default;
  // Transparent black. Throws std::bad_alloc when the pixels do not fit in memory.
  Image(int32_t width, int32_t height, ImageDepth depth);
  // Pixels left as they come from memory, for a caller that sets every one of them before
  // anything reads them (clearing would cost a pass over the memory). Throws std::bad_alloc.
  static Image uncleared(int32_t width, int32_t height, ImageDepth depth);
  // The pixels of rows laid out rowStride bytes apart, such as a host world's. Throws std::bad_alloc.
  static Image copyOf(int32_t width, int32_t height, ImageDepth depth, const void* rows, std::size_t rowStride);
  // The pixels in memory that owner holds (such as a rendered host world), rows packed, taken
  // over without a copy: owner is kept until the image goes. A copy of such an image is a copy
  // of its pixels, as with any other image.
  static Image adopting(int32_t width, int32_t height, ImageDepth depth, void* pixels, std::shared_ptr<void> owner);

  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&& other) noexcept = default;
  Image& operator=(Image&& other) noexcept = default;
  ~Image() = default;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  ImageDepth depth() const { return depth_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  std::size_t pixelCount() const { return std::size_t(width_) * std::size_t(height_); }
  // Rows are packed: one row is width × bytesPerPixel bytes.
  std::size_t rowBytes() const { return std::size_t(width_) * bytesPerPixel(depth_); }

  void* data();
  const void* data() const;

  // All pixels, row after row; P must be the pixel type of the image's depth.
  template <class P>
  std::span<P> pixels() {
    assert(depth_ == depthOf<P>());
    return {static_cast<P*>(data()), pixelCount()};
  }
  template <class P>
  std::span<const P> pixels() const {
    assert(depth_ == depthOf<P>());
    return {static_cast<const P*>(data()), pixelCount()};
  }
  template <class P>
  std::span<P> row(int32_t y) {
    assert(y >= 0 && y < height_);
    return pixels<P>().subspan(std::size_t(y) * std::size_t(width_), std::size_t(width_));
  }
  template <class P>
  std::span<const P> row(int32_t y) const {
    assert(y >= 0 && y < height_);
    return pixels<P>().subspan(std::size_t(y) * std::size_t(width_), std::size_t(width_));
  }
  template <class P>
  P& at(int32_t x, int32_t y) {
    assert(x >= 0 && x < width_);
    return row<P>(y)[std::size_t(x)];
  }
  template <class P>
  const P& at(int32_t x, int32_t y) const {
    assert(x >= 0 && x < width_);
    return row<P>(y)[std::size_t(x)];
  }

 private:
  // Pixels that another object owns, which is kept while they are in use.
  struct Adopted {
    void* pixels = nullptr;
    std::shared_ptr<void> owner;
  };

  int32_t width_ = 0;
  int32_t height_ = 0;
  ImageDepth depth_ = ImageDepth::Bits8;
  std::variant<PixelVector<PF_Pixel8>, PixelVector<PF_Pixel16>, PixelVector<PF_PixelFloat>, Adopted> storage_;
};

// Calls fn(pixels) with the image's pixels as a span of its own pixel type.
template <class Fn>
decltype(auto) visitPixels(Image& image, Fn&& fn) {
  switch (image.depth()) {
    case ImageDepth::Bits8: return fn(image.pixels<PF_Pixel8>());
    case ImageDepth::Bits16: return fn(image.pixels<PF_Pixel16>());
    case ImageDepth::Float: break;
  }
  return fn(image.pixels<PF_PixelFloat>());
}
template <class Fn>
decltype(auto) visitPixels(const Image& image, Fn&& fn) {
  switch (image.depth()) {
    case ImageDepth::Bits8: return fn(image.pixels<PF_Pixel8>());
    case ImageDepth::Bits16: return fn(image.pixels<PF_Pixel16>());
    case ImageDepth::Float: break;
  }
  return fn(image.pixels<PF_PixelFloat>());
}

}  // namespace tesselon
