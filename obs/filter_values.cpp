/*
 * Turns the stored settings into the values a frame is rendered with: frameValuesOf passes each
 * table parameter through heldEffectValue, then copies the results into the renderer's fields.
 */
#include "obs/filter_values.h"

#include <algorithm>
#include <cmath>

#include "engine/fixed_point.h"

namespace tesselon::obs {

double heldEffectValue(const EffectParameter& parameter, double value) {
  // Comes before the rest because clamp would let a NaN through, and a checkbox would take a NaN
  // for on.
  if (!std::isfinite(value)) value = parameter.defaultValue;
  if (parameter.kind == EffectParameterKind::Checkbox) return value != 0.0 ? 1.0 : 0.0;
  // For example, 33.3 * 65536 is 2182348.8, which rounds to 2182349 and gives back about
  // 33.300003.
  const double held = std::clamp(value, parameter.validMin, parameter.validMax);
  // Exactly raw / 65536, as the plug-in reads a slider or an angle.
  return static_cast<double>(saturatingRound(held * 65536.0)) / 65536.0;
}

FrameValues frameValuesOf(const EffectValues& values, bool draft) {
  EffectValues held;
  for (const EffectParameter& parameter : kEffectParameters) {
    setEffectValue(held, parameter.id, heldEffectValue(parameter, effectValue(values, parameter.id)));
  }
  FrameValues frame;
  frame.params.horizontalScalePct = held.horizontalScalePct;
  frame.params.verticalScalePct = held.verticalScalePct;
  frame.params.tileSizePct = held.tileSizePct;
  frame.params.rotationDeg = held.rotationDeg;
  frame.params.cutTiles = held.cutTiles;
  frame.highQuality = !draft;
  frame.pixelAspect = Ratio{1, 1};
  return frame;
}

}  // namespace tesselon::obs
