#pragma once
// Straight-colour "over" compositing of one pixel on another, per depth.
// out may be the same pixel as top or bottom.
#include "engine/pixel_types.h"

namespace tesselon {

void blendOver8(const Pixel8& top, const Pixel8& bottom, Pixel8& out);
void blendOver16(const Pixel16& top, const Pixel16& bottom, Pixel16& out);
void blendOverFloat(const PixelFloat& top, const PixelFloat& bottom, PixelFloat& out);

}  // namespace tesselon
