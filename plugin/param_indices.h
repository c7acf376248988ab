#pragma once
// The host numbers the parameters in the order they are declared; the input layer is 0.
#include "host_interface/ae_effect.h"

namespace tesselon {

inline constexpr PF_ParamIndex kInputLayerParam = 0;
inline constexpr PF_ParamIndex kHorizontalScaleParam = 1;
inline constexpr PF_ParamIndex kVerticalScaleParam = 2;
inline constexpr PF_ParamIndex kTileSizeParam = 3;
inline constexpr PF_ParamIndex kRotationParam = 4;
inline constexpr PF_ParamIndex kCutTilesParam = 5;
inline constexpr A_long kParamCount = 6;  // the five declared and the input layer

}  // namespace tesselon
