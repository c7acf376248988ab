/*
 * Makes the number, name and unit texts that the panel writers share; the functions hold no state,
 * and std::to_chars ignores the locale.
 */
#include "frei0r/editor_files/panel_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tesselon::frei0r::editor_files {

std::string exactNumber(double value) {
  char text[40];
  // Negative zero equals 0 and so is written "0", not "-0".
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value);
  return std::string(text, end.ptr);
}

std::string roundedNumber(double value, int decimals) {
  char text[48];
  const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, decimals);
  std::string out(text, end.ptr);
  // Only text with a point is trimmed, so "100" at 0 places keeps its zeros, while "2.50" becomes
  // "2.5".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

std::string controlId(const char* name) {
  std::string id;
  bool upper = false;
  for (const char* c = name; *c != '\0'; ++c) {
    const auto u = static_cast<unsigned char>(*c);
    if (!std::isalnum(u)) {
      upper = !id.empty();
      continue;
    }
    // Separators are dropped and raise the next letter, but leading ones do not, so the id starts
    // in lower case.
    id += static_cast<char>(upper ? std::toupper(u) : id.empty() ? std::tolower(u) : u);
    upper = false;
  }
  return id;
}

std::string unitAfterNumber(const FilterParamDescription& d) {
  const std::string unit = d.unit;
  return unit == "%" ? " %" : unit;
}

double frei0rValueOf(const FilterParamDescription& d, double effectValue) { return (effectValue - d.offset) / d.span; }

// The type test keeps out the effect's checkbox, the other test the filter's own settings.
bool takesKeyframes(int index) {
  return isEffectParameter(static_cast<FilterParam>(index)) && kFilterParams[index].type == FilterParamType::Double;
}

}  // namespace tesselon::frei0r::editor_files
