/*
 * Declares the effect's parameters to the host from one constant table. setupParams walks the
 * table, has describe fill a single reused record and passes that record to add_param. The table's
 * order therefore fixes the index the host gives each parameter, and it must agree with the
 * constants in param_indices.h, through which the render code reads the values back.
 */
#include "plugin/params_setup.h"

#include <cstring>

#include "plugin/param_indices.h"

namespace tesselon {
namespace {

// 16.16 fixed point: fixed(100) is 100 * 65536 = 6553600. The product fits an int32 only for whole
// from -32768 to 32767.
constexpr PF_Fixed fixed(int32_t whole) { return static_cast<PF_Fixed>(whole * 65536); }

// The valid limits bound what can be entered, the slider limits only what the track spans, so a
// scale of 500 is accepted although its track ends at 100.
struct FixedRange {
  PF_Fixed validMin, validMax, sliderMin, sliderMax, dephault;
};

struct Declaration {
  A_long id;
  PF_ParamType type;
  const char* name;
  FixedRange range;  // sliders only
};

constexpr FixedRange kScaleRange = {fixed(-2000), fixed(2000), fixed(-100), fixed(100), fixed(100)};
constexpr FixedRange kTileSizeRange = {fixed(1), fixed(200), fixed(4), fixed(50), fixed(10)};
static_assert(kScaleRange.validMin == -131072000 && kScaleRange.sliderMin == -6553600);
static_assert(kTileSizeRange.validMax == 13107200 && kTileSizeRange.dephault == 655360);

// The checkbox has no name of its own; its label is the text beside the box.
constexpr char kCutTilesLabel[] = "Cut Tiles";

constexpr Declaration kDeclarations[] = {
    {kHorizontalScaleParam, PF_Param_FIX_SLIDER, "Horizontal Scale", kScaleRange},
    {kVerticalScaleParam, PF_Param_FIX_SLIDER, "Vertical Scale", kScaleRange},
    {kTileSizeParam, PF_Param_FIX_SLIDER, "Tile Size", kTileSizeRange},
    {kRotationParam, PF_Param_ANGLE, "Rotation", {}},
    {kCutTilesParam, PF_Param_CHECKBOX, "", {}},
};

void describe(const Declaration& declaration, const PF_ANSICallbacks& ansi, PF_ParamDef& def) {
  def.param_type = declaration.type;
  // The copy has no length limit, so a name and its terminator must fit def.name.
  ansi.strcpy(def.name, declaration.name);
  switch (declaration.type) {
    case PF_Param_FIX_SLIDER: {
      PF_FixedSliderDef& slider = def.u.fd;
      slider.value = declaration.range.dephault;
      slider.dephault = declaration.range.dephault;
      slider.valid_min = declaration.range.validMin;
      slider.valid_max = declaration.range.validMax;
      slider.slider_min = declaration.range.sliderMin;
      slider.slider_max = declaration.range.sliderMax;
      slider.precision = 1;
      slider.display_flags = PF_ValueDisplayFlag_NONE;
      break;
    }
    case PF_Param_ANGLE:
      def.u.ad.value = 0;
      def.u.ad.dephault = 0;
      break;
    case PF_Param_CHECKBOX:
      def.u.bd.value = 1;
      def.u.bd.dephault = 1;
      def.u.bd.u.nameptr = kCutTilesLabel;
      break;
    default:
      break;
  }
  def.uu.id = declaration.id;
}

}  // namespace

PF_Err setupParams(PF_InData* in_data, PF_OutData* out_data) {
  PF_ParamDef def;
  for (const Declaration& declaration : kDeclarations) {
    // Cleared on each pass, because the parameter types share one union and the previous
    // declaration's values would otherwise show through.
    std::memset(&def, 0, sizeof def);
    describe(declaration, in_data->utils->ansi, def);
    // Index -1 appends the parameter after those already added.
    const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
    if (err != PF_Err_NONE) return err;
  }
  out_data->num_params = kParamCount;
  return PF_Err_NONE;
}

}  // namespace tesselon
