#pragma once
// Kdenlive's description of the frei0r filter (share/kdenlive/effects/frei0r_tesselon.xml):
// the parameters in frei0r's order with their names, defaults, ranges and help, so that
// Kdenlive shows them by name, keyframes the numbers and stores values under those names.
#include <string>

namespace tesselon::frei0r::editor_files {

std::string kdenliveDescription();

}  // namespace tesselon::frei0r::editor_files
