#pragma once
// Changing an image's depth, channel by channel (alpha included), with the rounding
// of channel_mapping.h. Float values outside 0..1 are clamped on the way to integers.
#include "renderer/image_io/image.h"

namespace tesselon {

// Throws std::bad_alloc when the converted copy does not fit in memory.
Image convertDepth(const Image& image, ImageDepth depth);

Pixel8 toPixel8(const Pixel16& p);
Pixel8 toPixel8(const PixelFloat& p);
Pixel16 toPixel16(const Pixel8& p);
Pixel16 toPixel16(const PixelFloat& p);
PixelFloat toPixelFloat(const Pixel8& p);
PixelFloat toPixelFloat(const Pixel16& p);
inline PixelFloat toPixelFloat(const PixelFloat& p) { return p; }

}  // namespace tesselon
