#pragma once
#include <cstdint>

namespace tesselon {

// The largest image the renderer takes on by default: room for 8K frames and
// 10000 × 10000 stills. One float image of this size takes 1.6 GB.
inline constexpr uint64_t kDefaultMaxPixels = 100'000'000;

}  // namespace tesselon
