#pragma once
// The engine's inputs for one render, taken from the host's records: the render geometry in
// in_data (downsampling, pixel aspect, the layer's size), the two worlds' sizes and origins, and
// the effect's values at the render's time. The render bodies plan with it; the tests call it
// to compute what a render must give.
#include "engine/tile_geometry.h"
#include "host_interface/ae_effect.h"

namespace tesselon {

TileRenderInputs renderInputsOf(const PF_InData& in, const PF_EffectWorld& input, const PF_EffectWorld& output,
                                const EffectValues& values, bool smartRender, bool highQuality);

}  // namespace tesselon
