#include "frei0r/filter_parameters.h"

#include <algorithm>
#include <cmath>

#include "engine/fixed_point.h"

namespace tesselon::frei0r {
namespace {

constexpr double kFixedOne = 65536.0;
constexpr double kAngleMin = -2147483648.0 / kFixedOne;  // the 16.16 range of an angle
constexpr double kAngleMax = 2147483647.0 / kFixedOne;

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
  const double held = std::clamp(d.offset + d.span * value, d.validMin, d.validMax);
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
