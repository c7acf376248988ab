#pragma once
// The texts frei0r hosts show beside the filter's parameters: what each does, from the effect's
// table, and how its frei0r value maps onto the effect's units.
namespace tesselon::frei0r {

// The explanation of parameter `index` in frei0r's numbering; null out of range. Made once,
// then constant for the module's life.
const char* filterParamExplanation(int index);

}  // namespace tesselon::frei0r
