#pragma once
// Shotcut's panel for the frei0r filter (share/shotcut/qml/filters/tesselon/): meta.qml lists
// the filter, its MLT service and which properties take keyframes; ui.qml holds the controls,
// which show the effect's own units while the properties hold frei0r's numbers.
#include <string>

namespace tesselon::frei0r::editor_files {

std::string shotcutMeta();
std::string shotcutUi();

}  // namespace tesselon::frei0r::editor_files
