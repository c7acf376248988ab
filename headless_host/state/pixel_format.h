#pragma once
// Pixel depths of the headless host's worlds, and how a world record tells its depth.
//
// A world made by this host carries its pixel-format code in the record's `reserved_long3`
// (an int32 the plug-in never touches), so that the world suite's PF_GetPixelFormat, which
// gets no effect reference, and the fill, copy, iterate and sampling callbacks can find the
// depth from the record alone, also from a copy of the record.
#include <cstddef>
#include <optional>

#include "host_interface/ae_effect.h"

namespace tesselon::headless {

enum class PixelDepth { Eight, Sixteen, Float };

// 4, 8 or 16 bytes.
size_t bytesPerPixel(PixelDepth depth);
// PF_PixelFormat_ARGB32, _ARGB64 or _ARGB128.
PF_PixelFormat pixelFormatOf(PixelDepth depth);
// The depth of one of the three ARGB codes; nothing for any other code.
std::optional<PixelDepth> depthOfFormat(PF_PixelFormat format);
// The depth recorded in a world record (its `reserved_long3`); nothing for a null record or
// a record that this host did not make.
std::optional<PixelDepth> depthOfWorld(const PF_EffectWorld* world);
// Writes the depth into a record: `reserved_long3` and the PF_WorldFlag_DEEP bit.
void markWorldDepth(PF_EffectWorld& world, PixelDepth depth);
// 8, 16 or 32, as PF_PreRenderInput::bitdepth has it.
A_short bitDepthOf(PixelDepth depth);
const char* depthName(PixelDepth depth);

}  // namespace tesselon::headless
