/*
 * Turns the engine's parameter table into the records the host registers, one add_param call per
 * row. Each row goes through describe, which fills the part of the record its kind uses, and
 * setupParams then hands it over. The static checks run over the same table during the build, so
 * the conversion to 16.16 can be a bare cast with no rounding or range test at run time.
 */
#include "plugin/params_setup.h"

#include <cstring>

#include "engine/effect_parameters.h"
#include "plugin/param_indices.h"

namespace tesselon {
namespace {

// A value of the table as the host's 16.16 number; the table's numbers are all whole steps.
constexpr PF_Fixed fixedOf(double value) { return static_cast<PF_Fixed>(value * 65536.0); }

// The cast drops any fraction below 1/65536, so the comparison fails for such a value: 0.1 * 65536
// is 6553.6, which becomes 6553. A value too large for PF_Fixed cannot be converted in a constant
// expression, so it stops the build as well.
constexpr bool isWholeStep(double value) { return static_cast<double>(fixedOf(value)) == value * 65536.0; }

constexpr bool slidersInWholeSteps() {
  for (const EffectParameter& p : kEffectParameters) {
    if (p.kind != EffectParameterKind::Slider) continue;
    for (const double v : {p.validMin, p.validMax, p.sliderMin, p.sliderMax, p.defaultValue}) {
      if (!isWholeStep(v)) return false;
    }
  }
  return true;
}
static_assert(slidersInWholeSteps());

// An angle is declared with its default only: its range is the 16.16 number's.
constexpr bool anglesSpanTheFixedRange() {
  for (const EffectParameter& p : kEffectParameters) {
    if (p.kind == EffectParameterKind::Angle &&
        (p.validMin != kFixedValueMin || p.validMax != kFixedValueMax || !isWholeStep(p.defaultValue))) {
      return false;
    }
  }
  return true;
}
static_assert(anglesSpanTheFixedRange());

// The numbers the host has always been given for the scales and Tile Size.
static_assert(fixedOf(effectParameter(EffectParameterId::HorizontalScale).validMin) == -131072000);
// -6553600 / 65536 is -100, while the valid minimum above is -2000: the slider's travel is
// narrower than the range of accepted values.
static_assert(fixedOf(effectParameter(EffectParameterId::HorizontalScale).sliderMin) == -6553600);
static_assert(fixedOf(effectParameter(EffectParameterId::TileSize).validMax) == 13107200);
static_assert(fixedOf(effectParameter(EffectParameterId::TileSize).defaultValue) == 655360);

// Sets only the fields of the parameter's own kind, so def must arrive zeroed.
void describe(const EffectParameter& parameter, const PF_ANSICallbacks& ansi, PF_ParamDef& def) {
  switch (parameter.kind) {
    case EffectParameterKind::Slider: {
      def.param_type = PF_Param_FIX_SLIDER;
      ansi.strcpy(def.name, parameter.name);
      PF_FixedSliderDef& slider = def.u.fd;
      slider.value = fixedOf(parameter.defaultValue);
      slider.dephault = fixedOf(parameter.defaultValue);
      slider.valid_min = fixedOf(parameter.validMin);
      slider.valid_max = fixedOf(parameter.validMax);
      slider.slider_min = fixedOf(parameter.sliderMin);
      slider.slider_max = fixedOf(parameter.sliderMax);
      slider.precision = static_cast<A_short>(parameter.precision);
      slider.display_flags = PF_ValueDisplayFlag_NONE;
      break;
    }
    case EffectParameterKind::Angle:
      def.param_type = PF_Param_ANGLE;
      ansi.strcpy(def.name, parameter.name);
      def.u.ad.value = fixedOf(parameter.defaultValue);
      def.u.ad.dephault = fixedOf(parameter.defaultValue);
      break;
    case EffectParameterKind::Checkbox:
      // A checkbox has no name of its own; its label is the text beside the box.
      def.param_type = PF_Param_CHECKBOX;
      ansi.strcpy(def.name, "");
      def.u.bd.value = parameter.defaultValue != 0 ? 1 : 0;
      def.u.bd.dephault = parameter.defaultValue != 0 ? 1 : 0;
      // Only the pointer is stored, unlike the copied slider and angle names, so the text must
      // outlive this call.
      def.u.bd.u.nameptr = parameter.name;
      break;
  }
  def.uu.id = paramIndexOf(parameter.id);
}

}  // namespace

PF_Err setupParams(PF_InData* in_data, PF_OutData* out_data) {
  PF_ParamDef def;
  for (const EffectParameter& parameter : kEffectParameters) {
    // One record serves every row; clearing it keeps a slider's limits from lingering in the union
    // when an angle or checkbox follows.
    std::memset(&def, 0, sizeof def);
    describe(parameter, in_data->utils->ansi, def);
    // Index -1 appends, so the table's order becomes the host's numbering.
    const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
    if (err != PF_Err_NONE) return err;
  }
  out_data->num_params = kParamCount;
  return PF_Err_NONE;
}

}  // namespace tesselon
