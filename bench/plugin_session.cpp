/*
 * Loads the plug-in library once per process and prepares hosts and render settings for it, so
 * that measurements share one module while each call for a host sets up its own.
 */
#include "bench/plugin_session.h"


namespace tesselon::bench {

const headless::PluginModule& tesselonModule() {
  static const headless::PluginModule module(TESSELON_PLUGIN_PATH);
  return module;
}

std::unique_ptr<headless::HeadlessHost> hostWithSetting(TileWork work) {
  return test_support::setUpHost(tesselonModule().entryPoint(), tileSettingOf(work));
}

headless::RenderSettings renderSettingsOf(bool highQuality, int threads) {
  headless::RenderSettings settings;
  settings.quality = highQuality ? PF_Quality_HI : PF_Quality_LO;
  settings.iterationThreads = threads;
  return settings;
}

}  // namespace tesselon::bench
