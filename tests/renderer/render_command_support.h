#pragma once
// What the end-to-end tests of tesselon-render share: where the built programs and plug-ins
// are, running the renderer, and the same render done directly on the headless host.
#include <filesystem>
#include <string>
#include <vector>

#include "host_interface/ae_effect.h"
#include "image_io/image.h"
#include "harness/effect_values.h"
#include "tests/support/program_runner.h"

namespace tesselon::testing {

inline const std::string kRendererPath = TESSELON_RENDER_PATH;
inline const std::string kPluginPath = TESSELON_PLUGIN_PATH;
inline const std::string kFailingPluginPath = TESSELON_FAILING_PLUGIN_PATH;
inline const std::string kNoEntryPluginPath = TESSELON_NO_ENTRY_PLUGIN_PATH;

inline ProgramResult runRenderer(const std::vector<std::string>& arguments) {
  return runProgram(kRendererPath, arguments);
}

// How the host asks for the render.
struct DirectRender {
  bool legacy = false;
  int frame = 0;
  PF_Quality quality = PF_Quality_HI;
  PF_RationalScale pixelAspect{1, 1};
};

// The plug-in renders the image itself, loaded into a HeadlessHost of the test's own, at the
// renderer's time base (frame f at host time f, 30 units a second).
Image renderDirectly(const Image& input, const EffectValues& values, const DirectRender& how = {});

// Reads an image file that a test expects to be there and readable.
Image readExisting(const std::filesystem::path& path);

}  // namespace tesselon::testing
