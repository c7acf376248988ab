#pragma once
// FNV-1a, 64 bits: a digest that is the same on every platform and needs no library.
#include <cstddef>
#include <cstdint>
#include <span>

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

}  // namespace tesselon::digest
