// Loading a plug-in library: the three ways it fails, and a library that loads.
#include "headless_host/driver/plugin_module.h"

#include <gtest/gtest.h>

#include <utility>

namespace tesselon::headless {
namespace {

// One load that must fail: the path and entry name go to the PluginModule constructor, kind is
// what the exception must carry, and the last part of path must appear in its message.
struct LoadFailure {
  const char* path;
  const char* entryName;
  PluginLoadError::Kind kind;
};

class PluginLoadFailures : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(PluginLoadFailures, AreReportedByKind) {
  const LoadFailure& c = GetParam();
  try {
    PluginModule module(c.path, c.entryName);
    FAIL() << "loaded " << c.path;
  } catch (const PluginLoadError& e) {
    EXPECT_EQ(e.kind(), c.kind) << e.what();
    // Only the last path component is searched for: for "/nonexistent/Tesselon.so" the message
    // must contain "Tesselon.so".
    EXPECT_NE(std::string(e.what()).find(std::filesystem::path(c.path).filename().string()), std::string::npos)
        << e.what();
  }
}

// The last row uses the library that loads in the test below, so there the entry name alone makes
// the load fail.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PluginLoadFailures,
    ::testing::Values(LoadFailure{"/nonexistent/Tesselon.so", "MainEntry", PluginLoadError::Kind::MissingFile},
                      // A directory is no plug-in file either.
                      LoadFailure{"/tmp", "MainEntry", PluginLoadError::Kind::MissingFile},
                      LoadFailure{TESSELON_NOT_A_LIBRARY_PATH, "MainEntry", PluginLoadError::Kind::NotALibrary},
                      LoadFailure{TESSELON_NO_ENTRY_LIBRARY_PATH, "MainEntry", PluginLoadError::Kind::NoEntryPoint},
                      LoadFailure{TESSELON_FAKE_PLUGIN_PATH, "OtherEntry", PluginLoadError::Kind::NoEntryPoint}));

TEST(PluginModule, LoadsTheEntryPointAndKeepsItWhileMoved) {
  PluginModule module(TESSELON_FAKE_PLUGIN_PATH);
  ASSERT_NE(module.entryPoint(), nullptr);
  EXPECT_EQ(module.path(), TESSELON_FAKE_PLUGIN_PATH);
  // The fake answers 1000, 1011 and 1024 to the three commands used here, so each result shows
  // that the call reached it with the right command.
  EXPECT_EQ(module.entryPoint()(PF_Cmd_ABOUT, nullptr, nullptr, nullptr, nullptr, nullptr), 1000);

  PluginModule moved(std::move(module));
  // A move hands the entry point over and leaves null behind.
  EXPECT_EQ(module.entryPoint(), nullptr);
  ASSERT_NE(moved.entryPoint(), nullptr);
  EXPECT_EQ(moved.entryPoint()(PF_Cmd_RENDER, nullptr, nullptr, nullptr, nullptr, nullptr), 1011);

  // This module already holds a loaded library, so the assignment has to replace one, and the
  // entry point must still be callable afterwards.
  PluginModule other(TESSELON_FAKE_PLUGIN_PATH);
  other = std::move(moved);
  EXPECT_EQ(other.entryPoint()(PF_Cmd_SMART_RENDER, nullptr, nullptr, nullptr, nullptr, nullptr), 1024);
}

}  // namespace
}  // namespace tesselon::headless
