#include "plugin/render_inputs.h"

namespace tesselon {

TileRenderInputs renderInputsOf(const PF_InData& in, const PF_EffectWorld& input, const PF_EffectWorld& output,
                                const TileParams& values, bool smartRender, bool highQuality) {
  const auto ratioOf = [](const PF_RationalScale& scale) { return Ratio{scale.num, scale.den}; };
  TileRenderInputs inputs;
  inputs.paramValues = values;
  inputs.downsampleX = ratioOf(in.downsample_x);
  inputs.downsampleY = ratioOf(in.downsample_y);
  inputs.pixelAspect = ratioOf(in.pixel_aspect_ratio);
  inputs.inputWidth = input.width;
  inputs.inputHeight = input.height;
  inputs.inputOriginX = input.origin_x;
  inputs.inputOriginY = input.origin_y;
  inputs.outputOriginX = output.origin_x;
  inputs.outputOriginY = output.origin_y;
  inputs.layerWidth = in.width;
  inputs.layerHeight = in.height;
  inputs.smartRender = smartRender;
  inputs.highQuality = highQuality;
  inputs.effectRef = in.effect_ref;
  inputs.inputImage = &input;
  // The sampler stays unset: only MapTiles needs one, and it is acquired after planning.
  return inputs;
}

}  // namespace tesselon
