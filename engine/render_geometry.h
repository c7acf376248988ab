#pragma once
// The geometry of one render (RenderGeometry, in engine/tile_geometry.h): the plug-in reads it
// from the host's records; callers that render whole frames without a host fill it themselves.
// Both then turn it, with the effect's values, into the engine's inputs here.
#include <cstdint>

#include "engine/tile_geometry.h"

namespace tesselon {

// The image, effect reference and sampler stay unset: the caller knows them.
TileRenderInputs tileRenderInputsOf(const RenderGeometry& geometry, const EffectValues& values, bool smartRender,
                                    bool highQuality);

// A whole frame rendered at full resolution as a smart render: the layer is the frame, the
// input and output share its size and origin 0.
RenderGeometry wholeFrameGeometry(int32_t width, int32_t height, Ratio pixelAspect);

}  // namespace tesselon
