#include "frei0r/editor_files/kdenlive_description.h"

#include <cmath>
#include <cstdint>

#include "engine/fixed_point.h"
#include "frei0r/editor_files/panel_text.h"
#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r::editor_files {
namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Kdenlive shows frei0r value x factor with `decimals` places and has no offset. A line that
// starts at 0 is shown in the effect's own units (factor = span, the table's precision); any
// other is shown as frei0r value x 1000, to the fewest places (at least the table's) at which
// the default, as Kdenlive writes it back, still gives the effect's default step.
struct Shown {
  double factor;
  int decimals;
};

Shown shownOf(int index) {
  const FilterParamDescription& d = kFilterParams[index];
  if (d.offset == 0) return {d.span, d.precision};
  const auto param = static_cast<FilterParam>(index);
  const int32_t wanted = fixedEffectValue(param, d.defaultValue);
  for (int decimals = d.precision; decimals < 9; ++decimals) {
    const double written = std::stod(roundedNumber(d.defaultValue * 1000, decimals)) / 1000;
    if (fixedEffectValue(param, written) == wanted) return {1000, decimals};
  }
  return {1000, 9};
}

std::string inUnits(const FilterParamDescription& d, double value) {
  return roundedNumber(value, d.precision) + unitAfterNumber(d);
}

// What the shown number means, where it is not the effect's own.
std::string commentOf(int index, const Shown& shown) {
  const FilterParamDescription& d = kFilterParams[index];
  if (d.type == FilterParamType::Bool) return std::string(d.help) + " (" + (d.defaultValue != 0 ? "on" : "off") + " by default).";
  const std::string min = roundedNumber(frei0rValueOf(d, d.validMin) * shown.factor, shown.decimals);
  const std::string max = roundedNumber(frei0rValueOf(d, d.validMax) * shown.factor, shown.decimals);
  const double effectDefault = d.offset + d.span * d.defaultValue;
  if (d.offset == 0) {
    return std::string(d.help) + ". The default is " + inUnits(d, effectDefault) + "; it takes " + min +
           unitAfterNumber(d) + " to " + max + unitAfterNumber(d) + ".";
  }
  const std::string unit = d.unit;
  const std::string notUnits = unit == "%" ? "a percentage" : "in the effect's units";
  const std::string units = unit == "%" ? "percent" : "the effect's value";
  const std::string shownDefault = roundedNumber(d.defaultValue * shown.factor, shown.decimals);
  std::string text = std::string(d.help) + ". The number is not " + notUnits + ": " + shownDefault + " is " +
                     inUnits(d, effectDefault) + " (the default)";
  // The ends of the slider, where the default is not one of them.
  for (const double end : {0.0, 1.0}) {
    const std::string endShown = roundedNumber(end * shown.factor, shown.decimals);
    if (endShown != shownDefault) text += ", " + endShown + " is " + inUnits(d, d.offset + d.span * end);
  }
  return text + "; in general " + units + " = " + exactNumber(d.offset) + " + value × " +
         exactNumber(d.span / shown.factor) + ". It takes " + min + " (" + inUnits(d, d.validMin) + ") to " + max +
         " (" + inUnits(d, d.validMax) + ").";
}

}  // namespace

std::string kdenliveDescription() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE kpartgui>\n"
      "<effect LC_NUMERIC=\"C\" tag=\"frei0r.tesselon\" id=\"frei0r.tesselon\">\n"
      "    <name>Tesselon</name>\n"
      "    <description>Breaks the frame into a grid of tiles. Each tile shows the picture around its own centre, "
      "scaled, mirrored and turned about that centre, and can be cut to soft-edged squares that overlap their "
      "neighbours.</description>\n"
      "    <author>Tesselon developers</author>\n";
  for (int i = 0; i < kFilterParamCount; ++i) {
    const FilterParamDescription& d = kFilterParams[i];
    const Shown shown = shownOf(i);
    xml += "    <parameter type=\"";
    if (d.type == FilterParamType::Bool) {
      xml += "bool\" name=\"" + escaped(d.name) + "\" default=\"" + exactNumber(d.defaultValue) + "\">\n";
    } else {
      xml += "animated\" name=\"" + escaped(d.name) + "\" default=\"" + exactNumber(d.defaultValue) + "\" min=\"" +
             roundedNumber(frei0rValueOf(d, d.validMin) * shown.factor, shown.decimals) + "\" max=\"" +
             roundedNumber(frei0rValueOf(d, d.validMax) * shown.factor, shown.decimals) + "\" factor=\"" +
             exactNumber(shown.factor) + "\" decimals=\"" + std::to_string(shown.decimals) + "\"";
      // A unit only where the number shown is in it.
      if (d.offset == 0 && *d.unit != '\0') xml += " suffix=\"" + escaped(d.unit) + "\"";
      xml += ">\n";
    }
    xml += "        <name>" + escaped(d.name) + "</name>\n";
    xml += "        <comment>" + escaped(commentOf(i, shown)) + "</comment>\n";
    xml += "    </parameter>\n";
  }
  xml += "</effect>\n";
  return xml;
}

}  // namespace tesselon::frei0r::editor_files
