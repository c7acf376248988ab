/*
 * Creates images whose pixel memory and host record must always agree, and gives access to their
 * rows and pixels. The constructor validates the size, obtains zeroed memory, marks the row
 * padding and fills in the record; borrowing builds an empty world and points it at the caller's
 * pixels instead. Pixel access goes through row, which steps by the record's rowbytes, so padding
 * matters in one place. Moving a world hands over the pixels and repoints the new record at them.
 */
#include "headless_host/state/world.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace tesselon::headless {
namespace {

// A large world's memory comes from the system untouched (calloc knows it to be zero) and is
// faulted in as it is first written. Asked for in 2 MB pages, its 2 MB-aligned interior takes
// one fault (and one clearing in the kernel) per 2 MB rather than per 4 kB, and is given back as
// fast. Only a request: where the system keeps no large pages free, or the memory was written
// before, nothing changes. Elsewhere (the Windows build, which runs under Wine) it asks nothing.
void askForLargePages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  // From 4 MB upwards a block contains at least one whole aligned 2 MB page wherever it starts.
  if (bytes < 2 * kLargePage) return;
  // The start is rounded up and the end down, so the request never reaches memory outside this
  // block. A 5 MB block at 0x300000 gives 0x400000 to 0x800000, two large pages.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(memory) + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(kLargePage - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

World::World(PixelDepth depth, int32_t width, int32_t height, WorldOptions options) : depth_(depth) {
  if (width < 0 || height < 0 || options.rowPadding < 0) {
    throw std::invalid_argument("World: negative size or padding");
  }
  // A quarter of this is one channel: 1, 2 or 4 bytes. A 16-bit world therefore accepts a padding
  // of 6 but refuses 5.
  const size_t pixelBytes = bytesPerPixel(depth);
  // Every row must start aligned for its channels (2-byte or 4-byte values), as a host's do.
  if (size_t(options.rowPadding) % (pixelBytes / 4) != 0) {
    throw std::invalid_argument("World: row padding misaligns the rows' channels");
  }
  const size_t rowBytes = size_t(width) * pixelBytes + size_t(options.rowPadding);
  // The record holds rowbytes as an int32. A float row of 134217727 pixels without padding still
  // fits; one more pixel makes 2147483648 bytes and is refused.
  if (rowBytes > size_t(INT32_MAX)) throw std::invalid_argument("World: row too long");
  // At least one byte, so that even an empty world has a data pointer.
  storageBytes_ = rowBytes * size_t(height) + 1;
  storage_.reset(static_cast<std::byte*>(std::calloc(storageBytes_, 1)));
  if (storage_ == nullptr) throw std::bad_alloc();
  // Must come before the padding is written, since those writes already fault pages in.
  askForLargePages(storage_.get(), storageBytes_);
  pixels_ = storage_.get();
  // For 8-bit, width 3 and padding 4, a row is 16 bytes and row 1 has its padding at bytes 28 to
  // 31. With no padding nothing is written and the pages stay untouched.
  for (int32_t y = 0; y < height; ++y) {
    std::memset(pixels_ + size_t(y) * rowBytes + size_t(width) * pixelBytes, int(kPaddingByte),
                size_t(options.rowPadding));
  }
  // Assigned before markWorldDepth, which only changes the deep bit; the other order would wipe
  // that bit out.
  record_.world_flags = PF_WorldFlag_WRITEABLE;
  markWorldDepth(record_, depth);
  record_.data = reinterpret_cast<PF_PixelPtr>(pixels_);
  record_.rowbytes = int32_t(rowBytes);
  record_.width = width;
  record_.height = height;
  record_.extent_hint = options.extentHint.value_or(Rect{0, 0, width, height}).toLRect();
  record_.pix_aspect_ratio = PF_RationalScale{1, 1};
  record_.origin_x = options.originX;
  record_.origin_y = options.originY;
}

World World::borrowing(PixelDepth depth, int32_t width, int32_t height, int32_t rowBytes, std::byte* pixels) {
  if (width < 0 || height < 0 || rowBytes < 0 || size_t(rowBytes) < size_t(width) * bytesPerPixel(depth) ||
      pixels == nullptr) {
    throw std::invalid_argument("World: borrowed pixels do not hold the size");
  }
  // The empty world supplies the flags, depth code, aspect ratio and zero origin; only the size
  // and pixel fields are replaced below.
  World world(depth, 0, 0);
  // Frees the placeholder allocation and leaves no owner, so the destructor will not free the
  // caller's pixels.
  world.storage_ = nullptr;
  world.pixels_ = pixels;
  // bytes() spans this many bytes, so the buffer must hold full rows, the last one included.
  world.storageBytes_ = size_t(rowBytes) * size_t(height);
  world.record_.data = reinterpret_cast<PF_PixelPtr>(pixels);
  world.record_.rowbytes = rowBytes;
  world.record_.width = width;
  world.record_.height = height;
  world.record_.extent_hint = Rect{0, 0, width, height}.toLRect();
  return world;
}

World::World(World&& other) noexcept
    : depth_(other.depth_),
      storage_(std::move(other.storage_)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      storageBytes_(std::exchange(other.storageBytes_, 0)),
      record_(other.record_) {
  // The pixels themselves do not move, so pointers into them stay valid, while pointers to the old
  // record do not describe this world.
  record_.data = reinterpret_cast<PF_PixelPtr>(pixels_);
  other.record_.data = nullptr;
  // With a size of zero, loops over the rows of the moved-from world do nothing.
  other.record_.width = other.record_.height = 0;
}

World& World::operator=(World&& other) noexcept {
  // Without this test, self-assignment would clear the data pointer and size of its own record at
  // the end.
  if (this != &other) {
    depth_ = other.depth_;
    // Any pixels this world owned are freed here.
    storage_ = std::move(other.storage_);
    pixels_ = std::exchange(other.pixels_, nullptr);
    storageBytes_ = std::exchange(other.storageBytes_, 0);
    record_ = other.record_;
    record_.data = reinterpret_cast<PF_PixelPtr>(pixels_);
    other.record_.data = nullptr;
    other.record_.width = other.record_.height = 0;
  }
  return *this;
}

void World::setOrigin(int32_t x, int32_t y) {
  record_.origin_x = x;
  record_.origin_y = y;
}

std::byte* World::row(int32_t y) {
  assert(y >= 0 && y < height());
  // The product is formed in size_t because it can pass the int32 range: 40000 rows of 64000 bytes
  // are 2560000000 bytes.
  return pixels_ + size_t(y) * size_t(record_.rowbytes);
}

const std::byte* World::row(int32_t y) const {
  assert(y >= 0 && y < height());
  return pixels_ + size_t(y) * size_t(record_.rowbytes);
}

PF_Pixel& World::pixel8(int32_t x, int32_t y) {
  // Only depth and x are checked here; row checks y.
  assert(depth_ == PixelDepth::Eight && x >= 0 && x < width());
  return reinterpret_cast<PF_Pixel*>(row(y))[x];
}
PF_Pixel16& World::pixel16(int32_t x, int32_t y) {
  assert(depth_ == PixelDepth::Sixteen && x >= 0 && x < width());
  return reinterpret_cast<PF_Pixel16*>(row(y))[x];
}
PF_PixelFloat& World::pixelFloat(int32_t x, int32_t y) {
  assert(depth_ == PixelDepth::Float && x >= 0 && x < width());
  return reinterpret_cast<PF_PixelFloat*>(row(y))[x];
}
const PF_Pixel& World::pixel8(int32_t x, int32_t y) const { return const_cast<World*>(this)->pixel8(x, y); }
const PF_Pixel16& World::pixel16(int32_t x, int32_t y) const { return const_cast<World*>(this)->pixel16(x, y); }
const PF_PixelFloat& World::pixelFloat(int32_t x, int32_t y) const {
  return const_cast<World*>(this)->pixelFloat(x, y);
}

bool World::paddingUntouched() const {
  const size_t used = size_t(width()) * bytesPerPixel(depth_);
  for (int32_t y = 0; y < height(); ++y) {
    const std::byte* r = row(y);
    for (size_t i = used; i < size_t(record_.rowbytes); ++i) {
      if (r[i] != kPaddingByte) return false;
    }
  }
  return true;
}

bool World::samePixels(const World& other) const {
  if (depth_ != other.depth_ || width() != other.width() || height() != other.height()) return false;
  const size_t used = size_t(width()) * bytesPerPixel(depth_);
  for (int32_t y = 0; y < height(); ++y) {
    // Compares row by row because the two worlds may differ in rowbytes. The comparison is
    // bytewise, so float values 0.0 and -0.0 count as different.
    if (std::memcmp(row(y), other.row(y), used) != 0) return false;
  }
  return true;
}

Rect World::layerBounds() const {
  auto end = [](int32_t origin, int32_t size) {
    // Summed in 64 bits, then capped: origin 2147483600 with size 100 ends at 2147483647. The size
    // is not negative, so no lower limit is needed.
    return int32_t(std::min<int64_t>(int64_t{origin} + size, INT32_MAX));
  };
  return Rect{record_.origin_x, record_.origin_y, end(record_.origin_x, record_.width),
              end(record_.origin_y, record_.height)};
}

}  // namespace tesselon::headless
