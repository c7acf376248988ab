/*
 * Produces the images that the end-to-end tests compare the renderer's files with, and turns a
 * failed render or read into a std::runtime_error, so a caller gets a usable Image or the test
 * ends there.
 */
#include "tests/renderer/render_command_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "headless_host/driver/headless_host.h"
#include "headless_host/driver/plugin_module.h"
#include "image_io/image_reader.h"
#include "renderer/command/world_image.h"

namespace tesselon::testing {

Image renderDirectly(const Image& input, const EffectValues& values, const DirectRender& how) {
  headless::PluginModule module(kPluginPath);
  // Declared after module, so it is destroyed first: the host goes while the plug-in behind its
  // entry point is still loaded.
  const std::unique_ptr<headless::HeadlessHost> session = test_support::setUpHost(module.entryPoint(), values);
  headless::HeadlessHost& host = *session;
  headless::RenderSettings settings;
  // Time is currentTime / timeScale seconds: frame 3 is 3/30, or 0.1 s.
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
  // The reader's own message becomes the exception's text, so the test log tells why the file did
  // not read.
  if (!image) throw std::runtime_error(image.error());
  return std::move(image).value();
}

}  // namespace tesselon::testing
