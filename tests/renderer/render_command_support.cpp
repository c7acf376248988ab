#include "tests/renderer/render_command_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "headless_host/driver/headless_host.h"
#include "headless_host/driver/plugin_module.h"
#include "plugin/param_indices.h"
#include "renderer/image_io/image_reader.h"
#include "renderer/command/world_image.h"

namespace tesselon::testing {

Image renderDirectly(const Image& input, const EffectValues& values, const DirectRender& how) {
  headless::PluginModule module(kPluginPath);
  headless::HeadlessHost host(module.entryPoint());
  if (host.globalSetup().error != PF_Err_NONE || host.paramsSetup().error != PF_Err_NONE) {
    throw std::runtime_error("the plug-in did not set up");
  }
  headless::ParameterStore& store = host.params();
  store.setValue(kHorizontalScaleParam, values.horizontalScale);
  store.setValue(kVerticalScaleParam, values.verticalScale);
  store.setValue(kTileSizeParam, values.tileSize);
  store.setValue(kRotationParam, values.rotation);
  store.setValue(kCutTilesParam, values.cutTiles ? 1 : 0);
  headless::RenderSettings settings;
  settings.currentTime = how.frame;
  settings.timeScale = 30;
  settings.quality = how.quality;
  settings.pixelAspect = how.pixelAspect;
  headless::World world = worldFromImage(input);
  if (how.legacy) {
    headless::LegacyRenderAnswer answer = host.legacyRender(world, settings);
    if (answer.error != PF_Err_NONE) throw std::runtime_error("legacy render failed");
    return imageFromWorld(answer.output);
  }
  headless::SmartRenderAnswer answer = host.smartRender(world, settings);
  if (answer.error != PF_Err_NONE) throw std::runtime_error("smart render failed");
  return imageFromWorld(answer.output);
}

Image readExisting(const std::filesystem::path& path) {
  Expected<Image> image = readImage(path);
  if (!image) throw std::runtime_error(image.error());
  return std::move(image).value();
}

}  // namespace tesselon::testing
