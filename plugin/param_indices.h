#pragma once
// The host numbers the parameters in the order they are declared, which is the order of the
// effect's parameter table; the input layer is 0.
#include "engine/effect_parameters.h"
#include "host_interface/ae_effect.h"

namespace tesselon {

constexpr PF_ParamIndex paramIndexOf(EffectParameterId id) { return static_cast<PF_ParamIndex>(id) + 1; }

inline constexpr PF_ParamIndex kInputLayerParam = 0;
inline constexpr PF_ParamIndex kHorizontalScaleParam = paramIndexOf(EffectParameterId::HorizontalScale);
inline constexpr PF_ParamIndex kVerticalScaleParam = paramIndexOf(EffectParameterId::VerticalScale);
inline constexpr PF_ParamIndex kTileSizeParam = paramIndexOf(EffectParameterId::TileSize);
inline constexpr PF_ParamIndex kRotationParam = paramIndexOf(EffectParameterId::Rotation);
inline constexpr PF_ParamIndex kCutTilesParam = paramIndexOf(EffectParameterId::CutTiles);
inline constexpr A_long kParamCount = kEffectParameterCount + 1;  // the table's and the input layer

}  // namespace tesselon
