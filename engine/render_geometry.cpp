/*
 * Fills the engine's input records by plain assignment; a whole-frame geometry made here can then
 * be merged with effect values.
 */
#include "engine/render_geometry.h"

namespace tesselon {

TileRenderInputs tileRenderInputsOf(const RenderGeometry& geometry, const EffectValues& values, bool smartRender,
                                    bool highQuality) {
  TileRenderInputs inputs;
  // Assigning through the base reference replaces just the geometry part of inputs.
  static_cast<RenderGeometry&>(inputs) = geometry;
  inputs.paramValues = values;
  inputs.smartRender = smartRender;
  inputs.highQuality = highQuality;
  return inputs;
}

RenderGeometry wholeFrameGeometry(int32_t width, int32_t height, Ratio pixelAspect) {
  RenderGeometry geometry;
  geometry.pixelAspect = pixelAspect;
  // Members not assigned here, such as the origins, keep RenderGeometry's defaults.
  geometry.inputWidth = width;
  geometry.inputHeight = height;
  geometry.layerWidth = width;
  geometry.layerHeight = height;
  return geometry;
}

}  // namespace tesselon
