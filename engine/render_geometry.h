#pragma once
// The geometry of one render in plain numbers: downsampling, pixel aspect, the input's size,
// both images' origins and the layer's size. The plug-in reads it from the host's records;
// callers that render whole frames without a host fill it themselves. Both then turn it, with
// the effect's values, into the engine's inputs here, so that there is one such conversion.
#include <cstdint>

#include "engine/tile_geometry.h"

namespace tesselon {

struct RenderGeometry {
  Ratio downsampleX;
  Ratio downsampleY;
  Ratio pixelAspect;
  int32_t inputWidth = 0, inputHeight = 0;
  int32_t inputOriginX = 0, inputOriginY = 0;
  int32_t outputOriginX = 0, outputOriginY = 0;
  int32_t layerWidth = 0, layerHeight = 0;  // read only on the smart-render path
};

// The image, effect reference and sampler stay unset: the caller knows them.
TileRenderInputs tileRenderInputsOf(const RenderGeometry& geometry, const TileParams& values, bool smartRender,
                                    bool highQuality);

// A whole frame rendered at full resolution as a smart render: the layer is the frame, the
// input and output share its size and origin 0.
RenderGeometry wholeFrameGeometry(int32_t width, int32_t height, Ratio pixelAspect);

}  // namespace tesselon
