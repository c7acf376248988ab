#pragma once
// The effect's parameters, described once. The plug-in declares them to the host from this
// table, the renderer's options and help, the frei0r filter's mapping, the editors' panels, the
// page's controls and the test drivers are all made from it; none of them spells a parameter
// out again. Constant data only: nothing here is written at run time.
//
// The order is the host's: the plug-in declares the entries in this order, so that the host
// numbers them from 1 (0 is the input layer), and frei0r numbers them from 0 in the same order.
// Adding a parameter means adding an entry here, a field to EffectValues and its two cases
// below, and the kernel that uses it.
#include <array>
#include <cstdint>

namespace tesselon {

enum class EffectParameterKind {
  Slider,    // a number with a valid range and a narrower slider range, held in 16.16 steps
  Angle,     // degrees, any value the 16.16 number holds; the host shows a dial, not a slider
  Checkbox,  // on or off; defaultValue 1 is on
};

enum class EffectParameterId : int { HorizontalScale, VerticalScale, TileSize, Rotation, CutTiles };
inline constexpr int kEffectParameterCount = 5;

struct EffectParameter {
  EffectParameterId id;
  const char* key;   // "horizontal-scale": the command-line option and the page's address
  const char* name;  // "Horizontal Scale": what the host, the editors and the page show
  EffectParameterKind kind;
  // Values outside [validMin, validMax] are refused (or held at the ends by frei0r, whose hosts
  // cannot be refused); [sliderMin, sliderMax] is what a slider covers. Checkboxes: 0 and 1.
  double validMin, validMax;
  double sliderMin, sliderMax;
  double defaultValue;
  int precision;     // decimal places a control shows
  double step;       // the step of a control's arrows and keys
  const char* unit;  // "%", "°" (UTF-8), or "" for none
  const char* help;  // one line in the users' words
};

// The 16.16 number's ends, which bound an angle since it declares no range of its own.
inline constexpr double kFixedValueMin = -32768.0;
inline constexpr double kFixedValueMax = 2147483647.0 / 65536.0;

inline constexpr std::array<EffectParameter, kEffectParameterCount> kEffectParameters = {{
    {EffectParameterId::HorizontalScale, "horizontal-scale", "Horizontal Scale", EffectParameterKind::Slider,
     -2000, 2000, -100, 100, 100, 1, 0.1, "%",
     "Tile content's width in percent (100: unscaled; negative mirrors it)"},
    {EffectParameterId::VerticalScale, "vertical-scale", "Vertical Scale", EffectParameterKind::Slider,
     -2000, 2000, -100, 100, 100, 1, 0.1, "%",
     "Tile content's height in percent (100: unscaled; negative mirrors it)"},
    {EffectParameterId::TileSize, "tile-size", "Tile Size", EffectParameterKind::Slider,
     1, 200, 4, 50, 10, 1, 0.1, "%",
     "The grid's pitch in percent of half the frame's diagonal (at least 2 pixels)"},
    // The slider range of an angle is what a control without a dial covers: a turn each way.
    {EffectParameterId::Rotation, "rotation", "Rotation", EffectParameterKind::Angle,
     kFixedValueMin, kFixedValueMax, -360, 360, 0, 1, 0.5, "°",
     "Degrees the content of each tile turns about its centre, clockwise"},
    {EffectParameterId::CutTiles, "cut-tiles", "Cut Tiles", EffectParameterKind::Checkbox,
     0, 1, 0, 1, 1, 0, 1, "",
     "Clip each tile to its own square with a soft edge, so that shrunken tiles stand apart on a "
     "transparent background and enlarged ones blend into their neighbours where they overlap"},
}};

constexpr const EffectParameter& effectParameter(EffectParameterId id) {
  return kEffectParameters[static_cast<int>(id)];
}

// Each entry sits at its id's position, so that effectParameter finds it.
constexpr bool entriesInIdOrder() {
  for (int i = 0; i < kEffectParameterCount; ++i) {
    if (static_cast<int>(kEffectParameters[i].id) != i) return false;
  }
  return true;
}
static_assert(entriesInIdOrder());

// The values of the effect's parameters at one time, in the effect's own units (per cent,
// degrees, on/off): what the plug-in reads from the host for a render, and what every other
// front end hands the engine. The defaults are the table's.
struct EffectValues {
  double horizontalScalePct = effectParameter(EffectParameterId::HorizontalScale).defaultValue;
  double verticalScalePct = effectParameter(EffectParameterId::VerticalScale).defaultValue;
  double tileSizePct = effectParameter(EffectParameterId::TileSize).defaultValue;
  double rotationDeg = effectParameter(EffectParameterId::Rotation).defaultValue;
  bool cutTiles = effectParameter(EffectParameterId::CutTiles).defaultValue != 0;
};

// One value by its parameter, for the front ends that go through the table; a checkbox reads
// as 1 or 0, and is set on by any value but 0.
constexpr double effectValue(const EffectValues& values, EffectParameterId id) {
  switch (id) {
    case EffectParameterId::HorizontalScale: return values.horizontalScalePct;
    case EffectParameterId::VerticalScale: return values.verticalScalePct;
    case EffectParameterId::TileSize: return values.tileSizePct;
    case EffectParameterId::Rotation: return values.rotationDeg;
    case EffectParameterId::CutTiles: return values.cutTiles ? 1.0 : 0.0;
  }
  return 0.0;
}

constexpr void setEffectValue(EffectValues& values, EffectParameterId id, double value) {
  switch (id) {
    case EffectParameterId::HorizontalScale: values.horizontalScalePct = value; return;
    case EffectParameterId::VerticalScale: values.verticalScalePct = value; return;
    case EffectParameterId::TileSize: values.tileSizePct = value; return;
    case EffectParameterId::Rotation: values.rotationDeg = value; return;
    case EffectParameterId::CutTiles: values.cutTiles = value != 0; return;
  }
}

}  // namespace tesselon
