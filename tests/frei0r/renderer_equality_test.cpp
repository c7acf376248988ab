// The filter renders each frame exactly as tesselon-render renders it at 8 bits: for a table of
// settings, the frei0r values of a row give the same bytes as the renderer's options beside them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/frei0r/frei0r_test_support.h"
#include "tests/support/image_fixtures.h"

namespace tesselon::testing {
namespace {

class RendererEquality : public ::testing::TestWithParam<Setting> {};

TEST_P(RendererEquality, FilterFrameEqualsTheRenderersBytes) {
  const ScratchFolder scratch;
  // An odd size, so that no row or column of tiles lines up with the frame's edges.
  const Image pattern = patternImage(123, 77);
  writePng(pattern, scratch / "input.png");
  const Frame rendered = rendererFrame(scratch / "input.png", GetParam().rendererOptions, scratch.path());
  const Frame filtered = filterFrame(frameOf(pattern), GetParam().values);
  EXPECT_TRUE(filtered == rendered) << differenceOf(filtered, rendered);
}

std::string nameOf(const ::testing::TestParamInfo<Setting>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Settings, RendererEquality, ::testing::ValuesIn(settingsTable()), nameOf);

}  // namespace
}  // namespace tesselon::testing
