#include "engine/render_geometry.h"

namespace tesselon {

TileRenderInputs tileRenderInputsOf(const RenderGeometry& geometry, const TileParams& values, bool smartRender,
                                    bool highQuality) {
  TileRenderInputs inputs;
  inputs.paramValues = values;
  inputs.downsampleX = geometry.downsampleX;
  inputs.downsampleY = geometry.downsampleY;
  inputs.pixelAspect = geometry.pixelAspect;
  inputs.inputWidth = geometry.inputWidth;
  inputs.inputHeight = geometry.inputHeight;
  inputs.inputOriginX = geometry.inputOriginX;
  inputs.inputOriginY = geometry.inputOriginY;
  inputs.outputOriginX = geometry.outputOriginX;
  inputs.outputOriginY = geometry.outputOriginY;
  inputs.layerWidth = geometry.layerWidth;
  inputs.layerHeight = geometry.layerHeight;
  inputs.smartRender = smartRender;
  inputs.highQuality = highQuality;
  return inputs;
}

RenderGeometry wholeFrameGeometry(int32_t width, int32_t height, Ratio pixelAspect) {
  RenderGeometry geometry;
  geometry.pixelAspect = pixelAspect;
  geometry.inputWidth = width;
  geometry.inputHeight = height;
  geometry.layerWidth = width;
  geometry.layerHeight = height;
  return geometry;
}

}  // namespace tesselon
