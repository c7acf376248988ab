#pragma once
// One smart render described as data, so that the same render can be done alone, one after
// another, or on many threads at once, each time on its own HeadlessHost and worlds.
#include <cstdint>
#include <string>

#include "headless_host/driver/headless_host.h"
#include "harness/effect_values.h"

namespace tesselon::test {

struct RenderJob {
  headless::PixelDepth depth = headless::PixelDepth::Eight;
  int32_t width = 64, height = 48;
  EffectValues tiles;
  headless::RenderSettings settings;
  bool legacyRender = false;  // PF_Cmd_RENDER instead of the two smart-render commands
};

struct RenderOutcome {
  PF_Err error = PF_Err_NONE;
  headless::World output{headless::PixelDepth::Eight, 0, 0};
};

// The plug-in library under test, loaded once for the whole test program.
PF_EntryPointFunc pluginEntryPoint();

// An input world whose every pixel differs from its neighbours, in every channel.
headless::World patternWorld(headless::PixelDepth depth, int32_t width, int32_t height);

// A fresh host: global setup, parameter setup, the job's values, then the render.
RenderOutcome renderAlone(const RenderJob& job);

// True when every pixel is transparent black, as a world starts: a render that wrote nothing.
bool allTransparentBlack(const headless::World& world);

// A short text naming the job, for failure messages.
std::string describe(const RenderJob& job);

}  // namespace tesselon::test
