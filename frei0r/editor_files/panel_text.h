#pragma once
// Helpers the editors' files share: numbers written the same way whatever the locale, the
// control names made from the parameters' names, and what a frei0r value shows in each panel.
#include <string>

#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r::editor_files {

// The shortest text that reads back as the same double ("0.13043478260869565", "1", "-32768").
std::string exactNumber(double value);

// The value to `decimals` places, without trailing zeros or point ("4260.87", "-9500").
std::string roundedNumber(double value, int decimals);

// "Pixel Aspect" -> "pixelAspect": the id a QML control takes.
std::string controlId(const char* name);

// A parameter's unit after a number as the panels show it: " %" (spaced), "°" or "".
std::string unitAfterNumber(const FilterParamDescription& d);

// A frei0r value for a parameter's effect value: (effect - offset) / span.
double frei0rValueOf(const FilterParamDescription& d, double effectValue);

// Whether a parameter takes keyframes in the editors: the effect's own numbers do, as they do in
// the plug-in; its checkbox and the filter's own settings do not.
bool takesKeyframes(int index);

}  // namespace tesselon::frei0r::editor_files
