#include "frame_renderer/rgba_pixels.h"

#include <bit>
#include <cstring>

namespace tesselon {
namespace {

static_assert(sizeof(Pixel8) == sizeof(uint32_t));

// Moves the first byte of a pixel to its end (toEnd) or the last byte to its front, working on
// the pixel as a 32-bit word: the byte that comes first in memory is the low one on a
// little-endian machine and the high one on a big-endian machine.
template <bool toEnd>
uint32_t turned(uint32_t word) {
  constexpr bool little = std::endian::native == std::endian::little;
  return (toEnd == little) ? std::rotr(word, 8) : std::rotl(word, 8);
}

}  // namespace

void rgbaToHostPixels(const uint32_t* rgba, Pixel8* host, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const uint32_t word = turned<false>(rgba[i]);  // alpha from the end to the front
    std::memcpy(host + i, &word, sizeof word);
  }
}

void hostPixelsToRgba(const Pixel8* host, uint32_t* rgba, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, host + i, sizeof word);
    rgba[i] = turned<true>(word);  // alpha from the front to the end
  }
}

}  // namespace tesselon
