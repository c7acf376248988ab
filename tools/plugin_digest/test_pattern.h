#pragma once
// The built-in input image: colour ramps, a diagonal grid, soft and transparent areas, the same
// values at every depth (16-bit and float are the 8-bit values scaled), so that a fault in one
// depth's path shows as a digest that differs from the others' behaviour, not from the input.
#include <cstdint>

#include "headless_host/state/world.h"

namespace tesselon::digest {

inline constexpr int32_t kPatternWidth = 123;
inline constexpr int32_t kPatternHeight = 77;
inline constexpr int32_t kPatternRowPadding = 12;  // rowbytes beyond the pixels, as hosts often have

headless::World makeTestPattern(headless::PixelDepth depth);

}  // namespace tesselon::digest
