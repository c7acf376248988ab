#include "frei0r/filter_parameters.h"

#include <algorithm>
#include <cmath>

#include "engine/fixed_point.h"

namespace tesselon::frei0r {
namespace {

constexpr double kFixedOne = 65536.0;
constexpr double kAngleMin = -2147483648.0 / kFixedOne;  // the 16.16 range of an angle
constexpr double kAngleMax = 2147483647.0 / kFixedOne;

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

// The effect value a frei0r value stands for. Hosts that keep values as text write six
// significant digits (Kdenlive and MLT's project files), so 30 degrees typed into a panel
// arrives as 0.0833333, which maps to 29.999988 degrees, a 16.16 step below 30. A value with
// at most six significant digits is therefore read as the effect value with the fewest
// significant digits (at most six) whose frei0r value such a host writes as it; when there is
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

}  // namespace

const std::array<FilterParamDescription, kFilterParamCount> kFilterParams = {{
    {"Horizontal Scale",
     "Scale of each tile's content across, mirrored when negative: -100 % + 200 % x value "
     "(0 = -100 %, 0.5 = 0 %, 1 = 100 %, the default); held at -2000 % and 2000 %",
     FilterParamType::Double, 1.0, -100.0, 200.0, -2000.0, 2000.0},
    {"Vertical Scale",
     "Scale of each tile's content down, mirrored when negative: -100 % + 200 % x value "
     "(0 = -100 %, 0.5 = 0 %, 1 = 100 %, the default); held at -2000 % and 2000 %",
     FilterParamType::Double, 1.0, -100.0, 200.0, -2000.0, 2000.0},
    {"Tile Size",
     "Pitch of the tile grid in per cent of half the frame's diagonal: 4 % + 46 % x value "
     "(0 = 4 %, 1 = 50 %; the default 3/23 = 10 %); held at 1 % and 200 %",
     FilterParamType::Double, 3.0 / 23.0, 4.0, 46.0, 1.0, 200.0},
    {"Rotation",
     "Turn of each tile's content about its centre, clockwise: 360 degrees x value "
     "(1/12 = 30 degrees; the default 0)",
     FilterParamType::Double, 0.0, 0.0, 360.0, kAngleMin, kAngleMax},
    {"Cut Tiles", "Clip each tile to its own soft-edged square and blend in the neighbour's overlap (default on)",
     FilterParamType::Bool, 1.0, 0.0, 0.0, 0.0, 0.0},
    {"Draft", "Sample bilinearly, which is faster, instead of averaging the area each pixel covers (default off)",
     FilterParamType::Bool, 0.0, 0.0, 0.0, 0.0, 0.0},
    {"Pixel Aspect",
     "Width of a pixel over its height: 2 x value (the default 0.5 = square pixels; 0.5333 = 16:15); "
     "held at 1/16 and 16",
     FilterParamType::Double, 0.5, 0.0, 2.0, 1.0 / 16.0, 16.0},
}};

FilterSettings::FilterSettings() {
  for (int i = 0; i < kFilterParamCount; ++i) values_[i] = kFilterParams[i].defaultValue;
}

void FilterSettings::set(int index, double value) {
  if (index < 0 || index >= kFilterParamCount) return;
  values_[index] = std::isfinite(value) ? value : kFilterParams[index].defaultValue;
}

double FilterSettings::get(int index) const {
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

FrameSettings frameSettingsOf(const FilterSettings& settings) {
  // Exactly raw / 65536, as the plug-in reads a slider or an angle.
  auto effectValue = [&settings](FilterParam p) {
    return static_cast<double>(fixedEffectValue(p, settings.value(p))) * 0.0000152587890625;
  };
  FrameSettings frame;
  frame.params.horizontalScalePct = effectValue(FilterParam::HorizontalScale);
  frame.params.verticalScalePct = effectValue(FilterParam::VerticalScale);
  frame.params.tileSizePct = effectValue(FilterParam::TileSize);
  frame.params.rotationDeg = effectValue(FilterParam::Rotation);
  frame.params.cutTiles = isOn(settings.value(FilterParam::CutTiles));
  frame.highQuality = !isOn(settings.value(FilterParam::Draft));
  frame.pixelAspect =
      Ratio{fixedEffectValue(FilterParam::PixelAspect, settings.value(FilterParam::PixelAspect)), 65536u};
  return frame;
}

}  // namespace tesselon::frei0r
