// Kdenlive's description of the filter and Shotcut's panel for it against the filter's own
// parameter table, so that neither can drift from the module: the same parameters, defaults,
// mappings onto the effect's units and valid ranges, to the precision each panel shows.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double number(const std::string& text) { return std::stod(text); }

// The text between `open` and the next `close` from `from` on, and where the search goes on
// (npos when `open` is not found). Plain searches: the files are ours and regular.
std::string between(const std::string& text, std::size_t& from, const std::string& open, const std::string& close) {
  const std::size_t start = text.find(open, from);
  if (start == std::string::npos) {
    from = std::string::npos;
    return {};
  }
  const std::size_t end = text.find(close, start + open.size());
  from = end == std::string::npos ? std::string::npos : end + close.size();
  return text.substr(start + open.size(), end - start - open.size());
}

// Every `key: value` line of a QML block, and every key="value" of an XML element.
std::map<std::string, std::string> pairs(const std::string& text, const std::string& separator,
                                         const std::string& quote) {
  std::map<std::string, std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t split = text.find(separator + quote, at);
    if (split == std::string::npos) break;
    std::size_t keyStart = split;
    while (keyStart > at && std::isalnum(static_cast<unsigned char>(text[keyStart - 1]))) --keyStart;
    const std::size_t valueStart = split + separator.size() + quote.size();
    const std::size_t valueEnd = text.find(quote.empty() ? "\n" : quote, valueStart);
    found[text.substr(keyStart, split - keyStart)] = text.substr(valueStart, valueEnd - valueStart);
    at = valueEnd == std::string::npos ? text.size() : valueEnd + 1;
  }
  return found;
}

// Both files hold a range end to the digits they show: within half a shown step of the value.
void expectShownAs(double shown, double value, int decimals, const std::string& what) {
  EXPECT_LE(std::fabs(shown - value), 0.5 * std::pow(10.0, -decimals) + 1e-12)
      << what << ": " << shown << " for " << value << " with " << decimals << " decimals";
}

using Attributes = std::map<std::string, std::string>;

std::vector<Attributes> kdenliveParameters() {
  const std::string text = fileText(TESSELON_KDENLIVE_DESCRIPTION);
  std::vector<Attributes> parameters;
  for (std::size_t at = 0;;) {
    const std::string element = between(text, at, "<parameter ", ">");
    if (at == std::string::npos) break;
    parameters.push_back(pairs(element, "=", "\""));
  }
  return parameters;
}

TEST(KdenliveDescription, MatchesTheParameterTable) {
  const std::vector<Attributes> parameters = kdenliveParameters();
  ASSERT_EQ(parameters.size(), kFilterParams.size());
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const FilterParamDescription& p = kFilterParams[i];
    Attributes a = parameters[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(a["name"], p.name);
    EXPECT_EQ(number(a["default"]), p.defaultValue);
    if (p.type == FilterParamType::Bool) {
      EXPECT_EQ(a["type"], "bool");
      continue;
    }
    EXPECT_EQ(a["type"], "animated");
    // Kdenlive shows frei0r value x factor and stores shown / factor; its range is the valid range.
    const double factor = number(a["factor"]);
    const int decimals = std::stoi(a["decimals"]);
    expectShownAs(number(a["min"]), (p.validMin - p.offset) / p.span * factor, decimals, "min");
    expectShownAs(number(a["max"]), (p.validMax - p.offset) / p.span * factor, decimals, "max");
    // Where the line starts at 0 the panel shows the effect's own units (degrees, a ratio).
    if (p.offset == 0.0) {
      EXPECT_EQ(factor, p.span);
    }
    // One shown step is at most a tenth of the effect's unit.
    EXPECT_LE(std::pow(10.0, -decimals) / factor * p.span, 0.1 + 1e-12);
  }
}

struct ShotcutPanel {
  std::map<int, std::pair<double, double>> lines;  // property: offset, span
  std::map<int, double> defaults;                  // in frei0r's numbers
  std::map<int, Attributes> controls;              // property: the EffectValue's settings
  std::map<int, std::string> checkBoxes;           // property: its text
  std::map<int, std::string> keyframed;            // property: its name in the keyframes list
  std::string service;
};

// The number in a property's quotes: '3' is 3.
int propertyIndex(const std::string& quoted) { return std::stoi(quoted); }

ShotcutPanel shotcutPanel() {
  ShotcutPanel panel;
  const std::string ui = fileText(std::string(TESSELON_SHOTCUT_PANEL) + "/ui.qml");
  const std::string meta = fileText(std::string(TESSELON_SHOTCUT_PANEL) + "/meta.qml");
  std::size_t at = 0;
  const std::string lines = between(ui, at, "property var lines: ({", "})");
  for (std::size_t in = 0;;) {
    const std::string property = between(lines, in, "'", "'");
    if (in == std::string::npos) break;
    const std::string ends = between(lines, in, "[", "]");
    const std::size_t comma = ends.find(',');
    panel.lines[propertyIndex(property)] = {number(ends.substr(0, comma)), number(ends.substr(comma + 1))};
  }
  at = 0;
  const std::string defaults = between(ui, at, "property var defaults: ({", "})");
  for (std::size_t in = 0;;) {
    const std::string property = between(defaults, in, "'", "': ");
    if (in == std::string::npos) break;
    std::string value = defaults.substr(in, defaults.find_first_of(",\n", in) - in);
    const std::size_t slash = value.find(" / ");  // 3 / 23
    panel.defaults[propertyIndex(property)] =
        slash == std::string::npos ? number(value) : number(value.substr(0, slash)) / number(value.substr(slash + 3));
  }
  for (at = 0;;) {
    const std::string body = between(ui, at, "EffectValue {", "}");
    if (at == std::string::npos) break;
    std::size_t in = 0;
    std::string property = between(body, in, "apply('", "'");
    if (in == std::string::npos) {
      in = 0;
      property = between(body, in, "filter.set('", "'");
    }
    if (in != std::string::npos) panel.controls[propertyIndex(property)] = pairs(body, ": ", "");
  }
  for (at = 0;;) {
    std::size_t in = ui.find("CheckBox {", at);
    if (in == std::string::npos) break;
    at = in + 1;
    const std::string text = between(ui, in, "text: qsTr('", "')");
    const std::string property = between(ui, in, "filter.set('", "', checked ? 1 : 0)");
    if (in != std::string::npos) panel.checkBoxes[propertyIndex(property)] = text;
  }
  for (at = 0;;) {
    const std::string name = between(meta, at, "name: qsTr('", "')");
    if (at == std::string::npos) break;
    std::size_t in = at;
    const std::string property = between(meta, in, "property: '", "'");
    if (in != std::string::npos && meta.find("name: qsTr('", at) > meta.find("property: '", at)) {
      panel.keyframed[propertyIndex(property)] = name;
    }
  }
  at = 0;
  panel.service = between(meta, at, "mlt_service: '", "'");
  return panel;
}

TEST(ShotcutPanel, MatchesTheParameterTable) {
  const ShotcutPanel panel = shotcutPanel();
  EXPECT_EQ(panel.service, "frei0r.tesselon");
  EXPECT_EQ(panel.defaults.size(), kFilterParams.size());
  for (int i = 0; i < kFilterParamCount; ++i) {
    const FilterParamDescription& p = kFilterParams[i];
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(panel.defaults.count(i));
    EXPECT_DOUBLE_EQ(panel.defaults.at(i), p.defaultValue);
    if (p.type == FilterParamType::Bool) {
      ASSERT_TRUE(panel.checkBoxes.count(i));
      EXPECT_EQ(panel.checkBoxes.at(i), p.name);
      continue;
    }
    ASSERT_TRUE(panel.lines.count(i) && panel.controls.count(i));
    EXPECT_EQ(panel.lines.at(i).first, p.offset);
    EXPECT_EQ(panel.lines.at(i).second, p.span);
    Attributes c = panel.controls.at(i);
    // The number box takes the valid range; the slider lies inside it and holds the default.
    const int decimals = std::stoi(c["decimals"]);
    expectShownAs(number(c["from"]), p.validMin, decimals, "from");
    expectShownAs(number(c["to"]), p.validMax, decimals, "to");
    const double effectDefault = p.offset + p.span * p.defaultValue;
    EXPECT_LE(number(c["from"]), number(c["sliderFrom"]));
    EXPECT_LE(number(c["sliderFrom"]), effectDefault);
    EXPECT_LE(effectDefault, number(c["sliderTo"]));
    EXPECT_LE(number(c["sliderTo"]), number(c["to"]));
    EXPECT_LE(std::pow(10.0, -decimals), 0.1 + 1e-12);
    if (panel.keyframed.count(i)) {
      EXPECT_EQ(panel.keyframed.at(i), p.name);
    }
  }
  // The four effect values take keyframes, as they do in the plug-in.
  EXPECT_EQ(panel.keyframed.size(), 4u);
}

// Shotcut shows no panel at all, and logs nothing, when ui.qml uses a type it cannot find: every
// unqualified type the panel's files use that Qt Quick's Controls and Layouts do not provide is a
// file of the panel's own folder.
TEST(ShotcutPanel, HasAFileForEveryTypeOfItsOwn) {
  const std::set<std::string> qtTypes = {"Label", "GridLayout", "RowLayout", "Item", "CheckBox", "Connections",
                                         "Slider", "SpinBox", "TextField", "Text", "Rectangle", "MouseArea"};
  for (const char* file : {"/ui.qml", "/EffectValue.qml"}) {
    const std::string text = fileText(std::string(TESSELON_SHOTCUT_PANEL) + file);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t start = line.find_first_not_of(' ');
      const std::size_t brace = line.find(" {");
      if (start == std::string::npos || brace == std::string::npos || brace + 2 != line.size()) continue;
      const std::string type = line.substr(start, brace - start);
      if (!std::isupper(static_cast<unsigned char>(type[0])) || type.find('.') != std::string::npos ||
          type.find(' ') != std::string::npos || qtTypes.count(type)) {
        continue;
      }
      EXPECT_TRUE(std::ifstream(std::string(TESSELON_SHOTCUT_PANEL) + "/" + type + ".qml").good())
          << file << " uses " << type << ", which is no file of the panel";
    }
  }
}

}  // namespace
}  // namespace tesselon::frei0r
