#pragma once
// The symbols that a built ELF library defines in its dynamic symbol table: what a loader can
// find in it. For the tests that check what the plug-in and the frei0r module export.
#include <string>
#include <vector>

namespace tesselon::testing {

struct DynamicSymbol {
  std::string name;
  unsigned type;     // STT_FUNC, STT_OBJECT, ...
  unsigned binding;  // STB_GLOBAL, STB_WEAK, ...
};

// Throws std::out_of_range for a file whose records run past its end.
std::vector<DynamicSymbol> definedDynamicSymbols(const std::string& libraryPath);

}  // namespace tesselon::testing
