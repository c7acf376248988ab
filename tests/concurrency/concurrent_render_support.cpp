/*
 * Carries out a RenderJob from start to finish: it generates the input from pixel coordinates,
 * renders it on a newly set up host and hands back the error and output. Equal jobs therefore
 * start from equal input, which lets callers compare outputs pixel by pixel.
 */
#include "tests/concurrency/concurrent_render_support.h"

#include <sstream>

#include "headless_host/driver/plugin_module.h"

namespace tesselon::test {

using headless::PixelDepth;
using headless::World;

PF_EntryPointFunc pluginEntryPoint() {
  // The local static is initialised by the first call, even when several threads arrive together,
  // and lives until program exit, so the module object outlasts the renders.
  static const headless::PluginModule plugin{TESSELON_PLUGIN_PATH};
  return plugin.entryPoint();
}

World patternWorld(PixelDepth depth, int32_t width, int32_t height) {
  World world(depth, width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t r = uint32_t(x * 37 + y * 11), g = uint32_t(x * 5 + y * 53), b = uint32_t(x * y + 7);
      const uint32_t a = (x + y) % 5 == 0 ? 128 : 255;
      switch (depth) {
        case PixelDepth::Eight:
          world.pixel8(x, y) = PF_Pixel{A_u_char(a), A_u_char(r), A_u_char(g), A_u_char(b)};
          break;
        case PixelDepth::Sixteen:
          // The remainder by 32769 keeps colours within 0 to 32768. At (7, 1) r is 270, giving
          // 26190 here but 14 at 8 bits, where the cast keeps the low byte.
          world.pixel16(x, y) = PF_Pixel16{A_u_short(a * 128), A_u_short((r * 97) % 32769), A_u_short((g * 131) % 32769),
                                           A_u_short((b * 7) % 32769)};
          break;
        case PixelDepth::Float:
          // Red reaches 1.275 and blue runs from -0.5 to about 1.49, so float renders also meet
          // values outside 0 to 1.
          world.pixelFloat(x, y) = PF_PixelFloat{float(a) / 255.0f, float(r % 256) / 200.0f, float(g % 256) / 255.0f,
                                                 float(b % 256) / 128.0f - 0.5f};
          break;
      }
    }
  return world;
}

RenderOutcome renderAlone(const RenderJob& job) {
  const std::unique_ptr<headless::HeadlessHost> session = test_support::setUpHost(pluginEntryPoint(), job.tiles);
  headless::HeadlessHost& host = *session;
  RenderOutcome outcome;
  World input = patternWorld(job.depth, job.width, job.height);
  if (job.legacyRender) {
    headless::LegacyRenderAnswer answer = host.legacyRender(input, job.settings);
    outcome.error = answer.error;
    // The output is moved out even when the render failed, so callers check error first.
    outcome.output = std::move(answer.output);
  } else {
    headless::SmartRenderAnswer answer = host.smartRender(input, job.settings);
    outcome.error = answer.error;
    outcome.output = std::move(answer.output);
  }
  return outcome;
}

bool allTransparentBlack(const World& world) {
  return world.samePixels(World(world.depth(), world.width(), world.height()));
}

// Pixel aspect, requested area, quality and time are left out, so jobs that differ just in those
// read the same.
std::string describe(const RenderJob& job) {
  std::ostringstream text;
  text << headless::depthName(job.depth) << " " << job.width << "x" << job.height << " scale "
       << job.tiles.horizontalScalePct << "/" << job.tiles.verticalScalePct << " tile " << job.tiles.tileSizePct
       << " rotation " << job.tiles.rotationDeg << (job.tiles.cutTiles ? " cut" : " plain") << " downsample "
       << job.settings.downsampleX.num << "/" << job.settings.downsampleX.den << " threads "
       << job.settings.iterationThreads << (job.legacyRender ? " legacy" : " smart");
  return text.str();
}

}  // namespace tesselon::test
