#pragma once
// The filter's parameters as frei0r hosts see them, and how their values become the effect's.
//
// frei0r hosts with generic controls assume doubles in [0, 1], so each double is mapped onto
// the effect's own units on a straight line, effect value = offset + span x frei0r value,
// chosen so that [0, 1] spans the slider range of the effect's table (one turn for an angle). Values past
// [0, 1] follow the same line up to the plug-in's valid range and are held there. A value with
// at most six significant digits, as editors store them, is read as the effect value it was
// written from (0.0833333 as 30 degrees, not 29.999988). The result is then held in the host's
// 16.16 steps, rounded to the nearest, as the host stores a slider or an angle, so that the
// same numbers give the same pixels as tesselon-render. A NaN or an infinity
// counts as the parameter's default. Booleans follow frei0r: 0.5 and above is on.
#include <array>
#include <cstdint>

#include "engine/effect_parameters.h"
#include "engine/render_settings.h"
#include "engine/tile_geometry.h"
#include "frame_renderer/frame_values.h"

namespace tesselon::frei0r {

// frei0r's numbers: the effect's parameters in the table's order, then the two render settings
// (engine/render_settings.h) the frei0r filter adds for what a frei0r host cannot tell it
// otherwise (the render's quality and the pixel aspect). Projects store values by these
// numbers (Shotcut, MLT, ffmpeg's filter_params), so a parameter added to the table later
// takes the next number after Pixel Aspect, and the seven keep theirs.
enum class FilterParam : int {
  HorizontalScale,
  VerticalScale,
  TileSize,
  Rotation,
  CutTiles,
  Draft,
  PixelAspect,
};
inline constexpr int kFilterParamCount = kEffectParameterCount + 2;
inline constexpr int kEffectParamsBeforeFilterOwn = 5;  // the table's entries before Draft

constexpr int frei0rIndexOf(EffectParameterId id) {
  const int i = static_cast<int>(id);
  return i < kEffectParamsBeforeFilterOwn ? i : i + 2;
}
constexpr int frei0rIndexOf(RenderSettingId id) {
  return id == RenderSettingId::Draft ? static_cast<int>(FilterParam::Draft) : static_cast<int>(FilterParam::PixelAspect);
}
constexpr bool isEffectParameter(FilterParam param) {
  return param != FilterParam::Draft && param != FilterParam::PixelAspect;
}
static_assert(static_cast<int>(FilterParam::Draft) == kEffectParamsBeforeFilterOwn);
static_assert(frei0rIndexOf(EffectParameterId::CutTiles) == static_cast<int>(FilterParam::CutTiles));

enum class FilterParamType { Double, Bool };

struct FilterParamDescription {
  const char* name;
  FilterParamType type;
  double defaultValue;  // in frei0r units
  // Doubles only: effect value = offset + span x frei0r value, held in [validMin, validMax].
  double offset;
  double span;
  double validMin;
  double validMax;
  // What an editor's panel shows, in the effect's units: the slider's range (doubles only), the
  // decimal places, the unit ("" for none) and one line of help.
  double sliderMin;
  double sliderMax;
  int precision;
  const char* unit;
  const char* help;
};

// An effect parameter's line: [0, 1] spans its slider range, or one turn from 0 for an angle.
FilterParamDescription filterParamOf(const EffectParameter& parameter);

// Indexed by FilterParam, in the order frei0r hosts number the parameters.
extern const std::array<FilterParamDescription, kFilterParamCount> kFilterParams;

// The values a frei0r host has set, in frei0r units; every parameter starts at its default.
class Frei0rValues {
 public:
  Frei0rValues();
  // A NaN or infinite value is taken as the default; an index out of range is ignored.
  void set(int index, double value);
  // The value in effect (the default when none or no finite one was set); 0 out of range.
  double get(int index) const;

  double value(FilterParam param) const { return values_[static_cast<int>(param)]; }

 private:
  std::array<double, kFilterParamCount> values_;
};

// A double parameter's value in the effect's units: mapped, held in its valid range and
// rounded to the 16.16 step that the host would store, as the raw 16.16 number.
int32_t fixedEffectValue(FilterParam param, double frei0rValue);

// A bool parameter as frei0r reads it: on from 0.5.
bool isOn(double frei0rValue);

// What a frame's render takes from the frei0r values, the pixel aspect in 16.16 steps
// (N / 65536).
FrameValues frameValuesOf(const Frei0rValues& values);

}  // namespace tesselon::frei0r
