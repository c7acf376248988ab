#pragma once
// The effect's parameters as the plug-in declared them at parameter setup, in the terms the
// command line uses: an option name made from the parameter's name, its valid range and its
// default. Nothing here knows which parameters a particular plug-in has.
#include <optional>
#include <string>
#include <vector>

#include "headless_host/state/parameter_store.h"
#include "image_io/expected.h"
#include "renderer/command/keyframes.h"

namespace tesselon {

enum class ParameterKind { FixedSlider, IntegerSlider, FloatSlider, Angle, Checkbox, Other };

struct DeclaredParameter {
  PF_ParamIndex index = 0;  // 1..N, the host's numbering
  ParameterKind kind = ParameterKind::Other;
  std::string name;        // the declared name, or a checkbox's label when its name is empty
  std::string optionName;  // "horizontal-scale"; empty when the name gives no usable option
  // Values outside [validMin, validMax] are refused; the slider range is what the host's
  // slider shows (equal to the valid range where the declaration has none of its own).
  double validMin = 0, validMax = 0;
  double sliderMin = 0, sliderMax = 0;
  double defaultValue = 0;
};

// "Horizontal Scale" -> "horizontal-scale": letters and digits lower-cased, every other run
// of characters one hyphen, none at either end.
std::string optionNameOf(const std::string& name);

// The parameters 1..count of the store. Two parameters whose names give the same option
// name are an error, since the command line could not tell them apart.
Expected<std::vector<DeclaredParameter>> readDeclaredParameters(const headless::ParameterStore& store);

// A number as the messages and listings show it: "100", "-0.5", "32767.99998".
std::string formatValue(double value);

// The value's range as messages show it, "-2000 to 2000" (checkboxes: "0 (off) or 1 (on)").
std::string describeRange(const DeclaredParameter& parameter);

// One line per parameter for --list-params.
std::string listParameters(const std::vector<DeclaredParameter>& parameters);

// Checks every key of the track against the parameter's range (straight lines between keys
// stay inside it) and that a checkbox gets 0 or 1. The error names the range.
Status checkTrack(const DeclaredParameter& parameter, const KeyframeTrack& track);

// Hands the track to the store: frames become host seconds at the given frame rate.
void applyTrack(headless::ParameterStore& store, const DeclaredParameter& parameter, const KeyframeTrack& track,
                double framesPerSecond);

}  // namespace tesselon
