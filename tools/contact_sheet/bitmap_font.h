#pragma once
// A small built-in pixel font for labels, so that labelled pictures need no font files on the
// machine and come out the same everywhere: 5 × 7 pixels above the baseline, and two rows
// below it for the descenders of g, j, p, q and y.
#include <cstdint>
#include <string>
#include <string_view>

#include "image_io/image.h"

namespace tesselon {

inline constexpr int32_t kGlyphWidth = 5;
inline constexpr int32_t kGlyphHeight = 9;    // rows 0 to 6 stand on the baseline, 7 and 8 below it
inline constexpr int32_t kGlyphBaseline = 6;
inline constexpr int32_t kGlyphAdvance = 6;  // one blank column between characters

// The width in pixels of text drawn at scale (each font pixel a scale × scale square).
// Text is UTF-8; printable ASCII, '°' and '×' have glyphs, anything else shows as '?'.
int32_t textWidth(std::string_view text, int32_t scale);

// The text, cut short with "..." when it would be wider than maxWidth.
std::string fitText(std::string_view text, int32_t maxWidth, int32_t scale);

// Draws text with its top-left corner at (x, y) in the given colour (converted to the
// image's depth), clipped to the image.
void drawText(Image& image, int32_t x, int32_t y, std::string_view text, int32_t scale, PF_PixelFloat colour);

}  // namespace tesselon
