#include "bench/plugin_session.h"

#include <stdexcept>

#include "plugin/param_indices.h"

namespace tesselon::bench {

const headless::PluginModule& tesselonModule() {
  static const headless::PluginModule module(TESSELON_PLUGIN_PATH);
  return module;
}

std::unique_ptr<headless::HeadlessHost> hostWithSetting(TileWork work) {
  auto host = std::make_unique<headless::HeadlessHost>(tesselonModule().entryPoint());
  if (host->globalSetup().error != PF_Err_NONE || host->paramsSetup().error != PF_Err_NONE) {
    throw std::runtime_error("the plug-in refused global or parameter setup");
  }
  const TileSetting setting = tileSettingOf(work);
  headless::ParameterStore& params = host->params();
  params.setValue(kHorizontalScaleParam, setting.horizontalScalePct);
  params.setValue(kVerticalScaleParam, setting.verticalScalePct);
  params.setValue(kRotationParam, setting.rotationDeg);
  params.setValue(kTileSizeParam, setting.tileSizePct);
  params.setValue(kCutTilesParam, setting.cutTiles ? 1.0 : 0.0);
  return host;
}

headless::RenderSettings renderSettingsOf(bool highQuality, int threads) {
  headless::RenderSettings settings;
  settings.quality = highQuality ? PF_Quality_HI : PF_Quality_LO;
  settings.iterationThreads = threads;
  return settings;
}

}  // namespace tesselon::bench
