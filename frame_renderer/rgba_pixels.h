#pragma once
// RGBA8888 pixels (bytes red, green, blue, alpha in memory, as frei0r and a browser's canvas
// hold them) and the engine's 8-bit pixels (alpha, red, green, blue, the host's order) are the
// same four bytes turned by one place.
#include <cstddef>
#include <cstdint>

#include "engine/pixel_types.h"

namespace tesselon {

void rgbaToHostPixels(const uint32_t* rgba, Pixel8* host, std::size_t count);
// host and rgba may be the same memory: each pixel is read before it is written.
void hostPixelsToRgba(const Pixel8* host, uint32_t* rgba, std::size_t count);

}  // namespace tesselon
