#pragma once
// frei0r's RGBA8888 pixels (bytes red, green, blue, alpha in memory) and the host's 8-bit
// pixels (alpha, red, green, blue) are the same four bytes turned by one place.
#include <cstddef>
#include <cstdint>

#include "host_interface/ae_effect.h"

namespace tesselon::frei0r {

void rgbaToHostPixels(const uint32_t* rgba, PF_Pixel* host, std::size_t count);
// host and rgba may be the same memory: each pixel is read before it is written.
void hostPixelsToRgba(const PF_Pixel* host, uint32_t* rgba, std::size_t count);

}  // namespace tesselon::frei0r
