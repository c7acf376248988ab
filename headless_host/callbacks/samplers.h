#pragma once
// Area sampling of a world, as the host documents its own:
// - an integer 16.16 position (x = i * 65536) is the centre of pixel i; pixel i covers [i - 0.5, i + 0.5);
// - an axis with radius <= 0 is sampled bilinearly at the position (the two nearest pixel centres,
//   weighted by distance); with radius r > 0 the axis is box-filtered over [pos - r, pos + r], each
//   pixel weighted by the length of it that the box covers, divided by 2r;
// - pixels outside the world count as transparent black (they weigh, but bring no alpha);
// - colours are straight: alpha = sum of weight * alpha; colour = sum of weight * alpha * colour
//   divided by that sum, so a half-covered edge pixel keeps its colour and halves its alpha; when
//   the summed alpha weight is 0, all four channels are 0;
// - 8-bit and 16-bit results are rounded to nearest (halves up) and clamped to 0..255 / 0..32768;
//   float results are neither rounded nor clamped.
// Extreme positions and radii (up to the int32 range) are safe: the box is clipped to the world
// before any loop, coverage lengths are computed in 64-bit integers (1/65536 pixel). At 8 and
// 16 bits the sums are exact integers, so results are the exact ratios rounded; float sums in double.
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

// Return PF_Err_BAD_CALLBACK_PARAM when src is null or not of the function's depth.
PF_Err sampleArea8(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                   PF_Pixel* out);
PF_Err sampleArea16(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                    PF_Pixel16* out);
PF_Err sampleAreaFloat(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius,
                       PF_Fixed yRadius, PF_PixelFloat* out);

// The host's callbacks built on these (the suites' nn_sample, subpixel_sample, area_sample and
// utils' subpixel_sample, area_sample, subpixel_sample16, area_sample16) are reached through
// suite_tables.h. They sample params->src with the block's radii (subpixel: radii ignored, nn:
// the pixel containing the position). With this host's effect_ref they count the call and apply
// the sampler fault; with a null effect_ref they just sample.

}  // namespace tesselon::headless
