#pragma once
// The headless host's samplers on its own world records: pixel_services' sampling (see
// pixel_services/sampling.h for what a sample is) after checking that the record is one of
// this host's worlds of the function's depth.
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

// Return PF_Err_BAD_CALLBACK_PARAM when src or out is null or src is not of the function's depth.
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
