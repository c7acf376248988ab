#pragma once
#include "host_interface/ae_effect.h"

namespace tesselon {

// The float pixel iterator, in the shape of the host's iterate callbacks: acquires
// "PF iterateFloat Suite" around this one iteration only, and releases it again, also
// when the acquisition fails (missing-suite error).
PF_Err iterateFloatPixels(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                          const PF_Rect* area, void* refcon, PF_IteratePixelFloatFunc pix_fn,
                          PF_EffectWorld* dst);

}  // namespace tesselon
