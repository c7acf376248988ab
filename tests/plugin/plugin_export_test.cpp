// The plug-in library must offer the host exactly one entry point, MainEntry, and keep every
// other symbol (its own code and the statically linked engine) out of its dynamic table.
#include <elf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dynamic_symbols.h"

namespace tesselon::testing {
namespace {

TEST(PluginExports, MainEntryIsTheOnlyDefinedDynamicSymbol) {
  const std::vector<DynamicSymbol> symbols = definedDynamicSymbols(TESSELON_PLUGIN_PATH);
  std::vector<std::string> names;
  for (const DynamicSymbol& s : symbols) names.push_back(s.name);
  ASSERT_EQ(names, std::vector<std::string>{"MainEntry"});
  EXPECT_EQ(symbols[0].type, unsigned{STT_FUNC});
  EXPECT_EQ(symbols[0].binding, unsigned{STB_GLOBAL});
}

}  // namespace
}  // namespace tesselon::testing
