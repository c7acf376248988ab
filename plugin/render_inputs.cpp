/*
 * Copies the host's scales, sizes and origins into the engine's geometry record, has the engine
 * derive the render inputs from it, and then adds the host handles.
 */
#include "plugin/render_inputs.h"

#include "engine/render_geometry.h"

namespace tesselon {

TileRenderInputs renderInputsOf(const PF_InData& in, const PF_EffectWorld& input, const PF_EffectWorld& output,
                                const EffectValues& values, bool smartRender, bool highQuality) {
  // Numerator and denominator are passed on as they are; nothing here divides or tests for zero.
  const auto ratioOf = [](const PF_RationalScale& scale) { return Ratio{scale.num, scale.den}; };
  RenderGeometry geometry;
  geometry.downsampleX = ratioOf(in.downsample_x);
  geometry.downsampleY = ratioOf(in.downsample_y);
  geometry.pixelAspect = ratioOf(in.pixel_aspect_ratio);
  geometry.inputWidth = input.width;
  geometry.inputHeight = input.height;
  geometry.inputOriginX = input.origin_x;
  geometry.inputOriginY = input.origin_y;
  geometry.outputOriginX = output.origin_x;
  geometry.outputOriginY = output.origin_y;
  geometry.layerWidth = in.width;
  geometry.layerHeight = in.height;
  TileRenderInputs inputs = tileRenderInputsOf(geometry, values, smartRender, highQuality);
  inputs.effectRef = in.effect_ref;
  // Only the address is kept, so the input world must outlive the returned inputs.
  inputs.inputImage = &input;
  // The sampler stays unset: only MapTiles needs one, and it is acquired after planning.
  return inputs;
}

}  // namespace tesselon
