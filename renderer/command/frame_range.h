#pragma once
// The frames of a sequence: "7", "1-48" or "1-48x2" (every second frame).
#include <cstdint>
#include <string_view>

#include "renderer/image_io/expected.h"

namespace tesselon {

struct FrameRange {
  int64_t first = 0;
  int64_t last = 0;  // included; reached only when (last - first) is a multiple of step
  int64_t step = 1;

  int64_t count() const { return (last - first) / step + 1; }
  int64_t frameAt(int64_t index) const { return first + index * step; }
};

// Frames are whole numbers from 0 to 2147483647 (the host's 32-bit times); FIRST-LAST
// needs LAST >= FIRST; a step after 'x' is at least 1.
Expected<FrameRange> parseFrameRange(std::string_view text);

}  // namespace tesselon
