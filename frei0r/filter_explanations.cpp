#include "frei0r/filter_explanations.h"

#include <array>
#include <charconv>
#include <string>

#include "engine/effect_parameters.h"
#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r {
namespace {

constexpr const char* kDraftExplanation =
    "Sample bilinearly, which is faster, instead of averaging the area each pixel covers (default off)";
constexpr const char* kPixelAspectExplanation =
    "Width of a pixel over its height: 2 x value (the default 0.5 = square pixels; 0.5333 = 16:15); "
    "held at 1/16 and 16";

// A number as the explanations show it: up to six significant digits, a point whatever the
// host's locale.
std::string shortNumber(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, end.ptr);
}

// "Tile content's width ...; frei0r value v: -100 % + 200 % x v (0 = -100 %, 1 = 100 %; the
// default 1 = 100 %), held at -2000 % and 2000 %".
std::string explanationOf(const EffectParameter& p) {
  if (p.kind == EffectParameterKind::Checkbox) {
    return std::string(p.help) + " (default " + (p.defaultValue != 0 ? "on" : "off") + ")";
  }
  const FilterParamDescription d = filterParamOf(p);
  const std::string unit = *p.unit == '\0' ? "" : std::string(*p.unit == '%' ? " " : "") + p.unit;
  const auto inUnits = [&unit](double v) { return shortNumber(v) + unit; };
  std::string text = std::string(p.help) + "; frei0r value v: " + inUnits(d.offset) + " + " + inUnits(d.span) +
                     " x v (0 = " + inUnits(d.offset) + ", 1 = " + inUnits(d.offset + d.span) + "; the default " +
                     shortNumber(d.defaultValue) + " = " + inUnits(p.defaultValue) + ")";
  if (p.kind == EffectParameterKind::Slider) text += ", held at " + inUnits(p.validMin) + " and " + inUnits(p.validMax);
  return text;
}

}  // namespace

const char* filterParamExplanation(int index) {
  static const std::array<std::string, kFilterParamCount> texts = [] {
    std::array<std::string, kFilterParamCount> out;
    for (const EffectParameter& p : kEffectParameters) out[static_cast<int>(p.id)] = explanationOf(p);
    out[static_cast<int>(FilterParam::Draft)] = kDraftExplanation;
    out[static_cast<int>(FilterParam::PixelAspect)] = kPixelAspectExplanation;
    return out;
  }();
  if (index < 0 || index >= kFilterParamCount) return nullptr;
  return texts[static_cast<std::size_t>(index)].c_str();
}

}  // namespace tesselon::frei0r
