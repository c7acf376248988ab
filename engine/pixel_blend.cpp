// The blends of pixel_blend.h, out of line (their bodies are inline, for the cut kernels).
#include "engine/pixel_blend.h"

#include "engine/pixel_blend_inline.h"

namespace tesselon {

void blendOver8(const Pixel8& top, const Pixel8& bottom, Pixel8& out) { blendOver8Inline(top, bottom, out); }
void blendOver16(const Pixel16& top, const Pixel16& bottom, Pixel16& out) { blendOver16Inline(top, bottom, out); }
void blendOverFloat(const PixelFloat& top, const PixelFloat& bottom, PixelFloat& out) {
  blendOverFloatInline(top, bottom, out);
}

}  // namespace tesselon
