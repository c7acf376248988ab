#include "frei0r/filter_parameters.h"

#include <algorithm>
#include <cmath>

#include "engine/fixed_point.h"

namespace tesselon::frei0r {
namespace {

constexpr double kFixedOne = 65536.0;

// 10^n for 0 <= n <= 22, the powers a double holds exactly.
double exactPowerOfTen(int n) {
  double power = 1.0;
  for (int i = 0; i < n; ++i) power *= 10.0;
  return power;
}

// The value rounded to the given number of significant digits (1 to 6), as the double nearest
// to that decimal number (what printf's %g writes and strtod reads back), without the C
// library's locale-dependent formatting: the last operation is one correctly rounded division
// or product of two exact numbers. Values beyond 1e-16 to 1e22 in magnitude are returned as
// they are.
double roundedToDigits(double value, int digits) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-16 && magnitude < 1e22)) return value;
  int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  if (magnitude < std::pow(10.0, exponent)) --exponent;  // log10 a hair off near a power of ten
  if (magnitude >= std::pow(10.0, exponent + 1)) ++exponent;
  const int shift = digits - 1 - exponent;
  if (shift >= 0) {
    const double power = exactPowerOfTen(shift);
    return std::round(value * power) / power;
  }
  const double power = exactPowerOfTen(-shift);
  return std::round(value / power) * power;
}

// The effect value a frei0r value stands for. frei0r hosts that keep values as text write six
// significant digits (Kdenlive and MLT's project files), so 30 degrees typed into a panel
// arrives as 0.0833333, which maps to 29.999988 degrees, a 16.16 step below 30. A value with
// at most six significant digits is therefore read as the effect value with the fewest
// significant digits (at most six) whose frei0r value such a frei0r host writes as it; when there is
// none, and for every value with more digits, the mapping is exact.
double effectValueOf(const FilterParamDescription& d, double frei0rValue) {
  const double mapped = d.offset + d.span * frei0rValue;
  if (roundedToDigits(frei0rValue, 6) != frei0rValue) return mapped;
  for (int digits = 1; digits <= 6; ++digits) {
    const double typed = roundedToDigits(mapped, digits);
    if (roundedToDigits((typed - d.offset) / d.span, 6) == frei0rValue) return typed;
  }
  return mapped;
}

// An effect parameter's line: [0, 1] spans its slider range, or one turn from 0 for an angle.
constexpr FilterParamDescription lineOf(const EffectParameter& p) {
  if (p.kind == EffectParameterKind::Checkbox) {
    return {p.name, FilterParamType::Bool, p.defaultValue != 0 ? 1.0 : 0.0, 0, 0, 0, 0, 0, 0, 0, p.unit, p.help};
  }
  const double offset = p.kind == EffectParameterKind::Angle ? 0.0 : p.sliderMin;
  const double span = p.kind == EffectParameterKind::Angle ? 360.0 : p.sliderMax - p.sliderMin;
  return {p.name,      FilterParamType::Double, (p.defaultValue - offset) / span, offset, span, p.validMin,
          p.validMax,  p.sliderMin,             p.sliderMax,                      p.precision, p.unit, p.help};
}

}  // namespace

FilterParamDescription filterParamOf(const EffectParameter& p) { return lineOf(p); }

// Made from the tables at compile time, so that it holds its values before any code runs.
constinit const std::array<FilterParamDescription, kFilterParamCount> kFilterParams = [] {
  std::array<FilterParamDescription, kFilterParamCount> params{};
  for (const EffectParameter& p : kEffectParameters) params[frei0rIndexOf(p.id)] = lineOf(p);
  const RenderSetting& draft = renderSetting(RenderSettingId::Draft);
  params[static_cast<int>(FilterParam::Draft)] = {
      draft.name, FilterParamType::Bool, draft.defaultValue != 0 ? 1.0 : 0.0, 0, 0, 0, 0, 0, 0, 0, "", draft.help};
  // frei0r's [0, 1] spans 0 to 2, so that its middle is square pixels.
  const RenderSetting& aspect = renderSetting(RenderSettingId::PixelAspect);
  constexpr double kAspectSpan = 2.0;
  params[static_cast<int>(FilterParam::PixelAspect)] = {
      aspect.name,      FilterParamType::Double, aspect.defaultValue / kAspectSpan, 0.0, kAspectSpan,
      aspect.validMin,  aspect.validMax,         aspect.sliderMin,                  aspect.sliderMax,
      aspect.precision, "",                      aspect.help};
  return params;
}();

Frei0rValues::Frei0rValues() {
  for (int i = 0; i < kFilterParamCount; ++i) values_[i] = kFilterParams[i].defaultValue;
}

void Frei0rValues::set(int index, double value) {
  if (index < 0 || index >= kFilterParamCount) return;
  values_[index] = std::isfinite(value) ? value : kFilterParams[index].defaultValue;
}

double Frei0rValues::get(int index) const {
  if (index < 0 || index >= kFilterParamCount) return 0.0;
  return values_[index];
}

int32_t fixedEffectValue(FilterParam param, double frei0rValue) {
  const FilterParamDescription& d = kFilterParams[static_cast<int>(param)];
  const double value = std::isfinite(frei0rValue) ? frei0rValue : d.defaultValue;
  const double held = std::clamp(effectValueOf(d, value), d.validMin, d.validMax);
  return saturatingRound(held * kFixedOne);
}

bool isOn(double frei0rValue) { return frei0rValue >= 0.5; }

FrameValues frameValuesOf(const Frei0rValues& values) {
  // Exactly raw / 65536, as the plug-in reads a slider or an angle.
  auto effectValue = [&values](FilterParam p) {
    return static_cast<double>(fixedEffectValue(p, values.value(p))) * 0.0000152587890625;
  };
  FrameValues frame;
  for (const EffectParameter& p : kEffectParameters) {
    const auto param = static_cast<FilterParam>(frei0rIndexOf(p.id));
    setEffectValue(frame.params, p.id,
                   p.kind == EffectParameterKind::Checkbox ? (isOn(values.value(param)) ? 1.0 : 0.0) : effectValue(param));
  }
  frame.highQuality = !isOn(values.value(FilterParam::Draft));
  frame.pixelAspect = Ratio{fixedEffectValue(FilterParam::PixelAspect, values.value(FilterParam::PixelAspect)), 65536u};
  return frame;
}

}  // namespace tesselon::frei0r
