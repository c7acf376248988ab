// Kdenlive's description of the filter and Shotcut's panel for it against the filter's own
// parameter table, so that neither can drift from the module: the same parameters, defaults,
// mappings onto the effect's units and valid ranges, to the precision each panel shows.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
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

// Both files hold a range end to the digits they show: within half a shown step of the value.
void expectShownAs(double shown, double value, int decimals, const std::string& what) {
  EXPECT_LE(std::fabs(shown - value), 0.5 * std::pow(10.0, -decimals) + 1e-12)
      << what << ": " << shown << " for " << value << " with " << decimals << " decimals";
}

using Attributes = std::map<std::string, std::string>;

std::vector<Attributes> kdenliveParameters() {
  const std::string text = fileText(TESSELON_KDENLIVE_DESCRIPTION);
  std::vector<Attributes> parameters;
  const std::regex element("<parameter ([^>]*)>");
  const std::regex attribute("([a-z]+)=\"([^\"]*)\"");
  for (std::sregex_iterator e(text.begin(), text.end(), element), end; e != end; ++e) {
    const std::string attributes = (*e)[1];
    Attributes parsed;
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute); a != end; ++a) {
      parsed[(*a)[1]] = (*a)[2];
    }
    parameters.push_back(parsed);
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

ShotcutPanel shotcutPanel() {
  ShotcutPanel panel;
  const std::string ui = fileText(std::string(TESSELON_SHOTCUT_PANEL) + "/ui.qml");
  const std::string meta = fileText(std::string(TESSELON_SHOTCUT_PANEL) + "/meta.qml");
  const std::sregex_iterator end;
  const std::regex line("'(\\d)': \\[(-?[0-9.]+), (-?[0-9.]+)\\]");
  for (std::sregex_iterator m(ui.begin(), ui.end(), line); m != end; ++m) {
    panel.lines[std::stoi((*m)[1])] = {number((*m)[2]), number((*m)[3])};
  }
  const std::size_t defaultsStart = ui.find("property var defaults");
  const std::string defaults = ui.substr(defaultsStart, ui.find("})", defaultsStart) - defaultsStart);
  const std::regex value("'(\\d)': ([0-9.]+)(?: / ([0-9.]+))?");
  for (std::sregex_iterator m(defaults.begin(), defaults.end(), value); m != end; ++m) {
    panel.defaults[std::stoi((*m)[1])] = number((*m)[2]) / ((*m)[3].matched ? number((*m)[3]) : 1.0);
  }
  const std::regex control("EffectValue \\{([^}]*)\\}");
  const std::regex setting("(\\w+): ([^\\n]+)");
  const std::regex property("(?:apply|filter\\.set)\\('(\\d)'");
  for (std::sregex_iterator m(ui.begin(), ui.end(), control); m != end; ++m) {
    const std::string body = (*m)[1];
    Attributes settings;
    for (std::sregex_iterator s(body.begin(), body.end(), setting); s != end; ++s) settings[(*s)[1]] = (*s)[2];
    std::smatch written;
    if (std::regex_search(body, written, property)) panel.controls[std::stoi(written[1])] = settings;
  }
  const std::regex checkBox("CheckBox \\{[^}]*text: qsTr\\('([^']*)'\\)[^}]*filter\\.set\\('(\\d)', checked \\? 1 : 0\\)");
  for (std::sregex_iterator m(ui.begin(), ui.end(), checkBox); m != end; ++m) {
    panel.checkBoxes[std::stoi((*m)[2])] = (*m)[1];
  }
  const std::regex parameter("name: qsTr\\('([^']*)'\\)\\s*property: '(\\d)'");
  for (std::sregex_iterator m(meta.begin(), meta.end(), parameter); m != end; ++m) {
    panel.keyframed[std::stoi((*m)[2])] = (*m)[1];
  }
  std::smatch service;
  if (std::regex_search(meta, service, std::regex("mlt_service: '([^']*)'"))) panel.service = service[1];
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

}  // namespace
}  // namespace tesselon::frei0r
