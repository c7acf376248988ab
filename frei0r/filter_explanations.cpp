#include "frei0r/filter_explanations.h"

#include <array>
#include <charconv>
#include <string>

#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r {
namespace {

// A number as the explanations show it: up to six significant digits, a point whatever the
// frei0r host's locale.
std::string shortNumber(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, end.ptr);
}

// "Tile content's width ...; frei0r value v: -100 % + 200 % x v (0 = -100 %, 1 = 100 %; the
// default 1 = 100 %), held at -2000 % and 2000 %".
std::string explanationOf(const FilterParamDescription& d) {
  if (d.type == FilterParamType::Bool) return std::string(d.help) + " (default " + (d.defaultValue != 0 ? "on" : "off") + ")";
  const std::string unit = *d.unit == '\0' ? "" : std::string(*d.unit == '%' ? " " : "") + d.unit;
  const auto inUnits = [&unit](double v) { return shortNumber(v) + unit; };
  return std::string(d.help) + "; frei0r value v: " + inUnits(d.offset) + " + " + inUnits(d.span) + " x v (0 = " +
         inUnits(d.offset) + ", 1 = " + inUnits(d.offset + d.span) + "; the default " + shortNumber(d.defaultValue) +
         " = " + inUnits(d.offset + d.span * d.defaultValue) + "), held at " + inUnits(d.validMin) + " and " +
         inUnits(d.validMax);
}

}  // namespace

const char* filterParamExplanation(int index) {
  static const std::array<std::string, kFilterParamCount> texts = [] {
    std::array<std::string, kFilterParamCount> out;
    for (int i = 0; i < kFilterParamCount; ++i) out[i] = explanationOf(kFilterParams[i]);
    return out;
  }();
  if (index < 0 || index >= kFilterParamCount) return nullptr;
  return texts[static_cast<std::size_t>(index)].c_str();
}

}  // namespace tesselon::frei0r
