#pragma once
// FNV-1a, 64 bits: a digest that is the same on every platform and needs no library; and the
// digest of an image's pixels with it, row by row, the bytes past each row's pixels left out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "headless_host/state/world.h"

namespace tesselon::digest {

class Fnv1a64 {
 public:
  void add(std::span<const std::byte> bytes) {
    for (const std::byte b : bytes) {
      state_ ^= static_cast<uint64_t>(b);
      state_ *= 0x100000001b3ULL;
    }
  }
  uint64_t value() const { return state_; }

 private:
  uint64_t state_ = 0xcbf29ce484222325ULL;
};

inline uint64_t pixelDigest(const headless::World& world) {
  Fnv1a64 digest;
  const std::size_t rowLength = static_cast<std::size_t>(world.width()) * headless::bytesPerPixel(world.depth());
  for (int32_t y = 0; y < world.height(); ++y) digest.add(std::span<const std::byte>(world.row(y), rowLength));
  return digest.value();
}

}  // namespace tesselon::digest
