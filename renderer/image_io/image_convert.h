#pragma once
// Changing an image's depth, channel by channel (alpha included), with the rounding
// of channel_mapping.h. Float values outside 0..1 are clamped on the way to integers.
#include "renderer/image_io/image.h"

namespace tesselon {

// Throws std::bad_alloc when the converted copy does not fit in memory.
Image convertDepth(const Image& image, ImageDepth depth);

PF_Pixel8 toPixel8(const PF_Pixel16& p);
PF_Pixel8 toPixel8(const PF_PixelFloat& p);
PF_Pixel16 toPixel16(const PF_Pixel8& p);
PF_Pixel16 toPixel16(const PF_PixelFloat& p);
PF_PixelFloat toPixelFloat(const PF_Pixel8& p);
PF_PixelFloat toPixelFloat(const PF_Pixel16& p);
inline PF_PixelFloat toPixelFloat(const PF_PixelFloat& p) { return p; }

}  // namespace tesselon
