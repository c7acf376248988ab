#pragma once
// The plug-in loaded from its library, and a host instance with the effect applied and its
// parameters set for one tile setting: what every whole-frame measurement starts from.
#include <memory>

#include "bench/bench_frames.h"
#include "headless_host/driver/headless_host.h"
#include "headless_host/driver/plugin_module.h"
#include "headless_host/driver/render_settings.h"

namespace tesselon::bench {

// Tesselon.so as the build made it; loaded on first use and kept for the whole run.
const headless::PluginModule& tesselonModule();

// A host that has run global and parameter setup and holds the setting's parameter values.
std::unique_ptr<headless::HeadlessHost> hostWithSetting(TileWork work);

headless::RenderSettings renderSettingsOf(bool highQuality, int threads);

}  // namespace tesselon::bench
