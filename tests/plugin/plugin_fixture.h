#pragma once
// Drives the built plug-in library (Tesselon.so, loaded as a host loads it) through the
// headless host, and computes what a render should give: the plug-in's own gathering of the
// engine's inputs from the host's records, planned and carried out by the engine directly on
// the same worlds with the headless host's own area samplers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/tile_geometry.h"
#include "engine/tile_kernels.h"
#include "headless_host/callbacks/ansi_functions.h"
#include "headless_host/driver/headless_host.h"
#include "headless_host/driver/plugin_module.h"
#include "headless_host/callbacks/samplers.h"
#include "host_interface/ae_effect.h"
#include "plugin/param_indices.h"
#include "plugin/render_inputs.h"
#include "harness/effect_values.h"

namespace tesselon::headless {
inline void PrintTo(PixelDepth depth, std::ostream* os) { *os << depthName(depth); }
}  // namespace tesselon::headless

namespace tesselon::plugin_test {

using headless::HeadlessHost;
using headless::PixelDepth;
using headless::Rect;
using headless::RenderSettings;
using headless::World;
using headless::WorldOptions;

inline constexpr PixelDepth kDepths[] = {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float};

// Parameter indices as the host numbers them (declaration order).
inline constexpr PF_ParamIndex kHorizontalScale = kHorizontalScaleParam;
inline constexpr PF_ParamIndex kVerticalScale = kVerticalScaleParam;
inline constexpr PF_ParamIndex kTileSize = kTileSizeParam;
inline constexpr PF_ParamIndex kRotation = kRotationParam;
inline constexpr PF_ParamIndex kCutTiles = kCutTilesParam;

inline const headless::PluginModule& pluginModule() {
  static const headless::PluginModule module(TESSELON_PLUGIN_PATH);
  return module;
}

// The suite names and versions the plug-in may ask for.
struct SuiteId {
  const char* name;
  A_long version;
};
inline constexpr SuiteId kSampling8{kPFSampling8Suite, kPFSampling8SuiteVersion1};
inline constexpr SuiteId kSampling16{kPFSampling16Suite, kPFSampling16SuiteVersion1};
inline constexpr SuiteId kSamplingFloat{kPFSamplingFloatSuite, kPFSamplingFloatSuiteVersion1};
inline constexpr SuiteId kIterateFloat{kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1};
inline constexpr SuiteId kWorld{kPFWorldSuite, kPFWorldSuiteVersion2};

// For test names: letters, digits and underscores only.
inline const char* depthLabel(PixelDepth depth) {
  return depth == PixelDepth::Eight ? "depth8" : depth == PixelDepth::Sixteen ? "depth16" : "depthFloat";
}

inline SuiteId samplingSuiteOf(PixelDepth depth) {
  return depth == PixelDepth::Eight ? kSampling8 : depth == PixelDepth::Sixteen ? kSampling16 : kSamplingFloat;
}

// A host with the five parameters declared, its log and suite counts cleared.
class PluginTest : public testing::Test {
 protected:
  void SetUp() override {
    const headless::ParamsSetupAnswer answer = host.paramsSetup();
    ASSERT_EQ(answer.error, PF_Err_NONE);
    ASSERT_EQ(answer.declared, 5);
    host.log().clear();
    host.suites().clearUsage();
  }

  void setParams(const EffectValues& values) { test_support::applyEffectValues(host.params(), values); }

  // Every suite that was handed out has been released exactly once.
  void expectEverySuiteReleasedOnce() const {
    for (const headless::SuiteUsage& usage : const_cast<HeadlessHost&>(host).suites().allUsage()) {
      EXPECT_EQ(usage.releases, usage.grants) << usage.name << " " << usage.version;
    }
  }

  int requestsFor(SuiteId suite) { return host.suites().usage(suite.name, suite.version).requests; }

  HeadlessHost host{pluginModule().entryPoint()};
};

// Straight-alpha pixels that differ from their neighbours, some of them partly transparent.
inline void fillPattern(World& world, uint32_t seed = 0) {
  for (int32_t y = 0; y < world.height(); ++y) {
    for (int32_t x = 0; x < world.width(); ++x) {
      const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (seed * 83492791u);
      const uint32_t alpha = (x + y) % 5 == 0 ? 128 + h % 100 : 255;
      const uint32_t r = (x * 37 + y * 11 + seed) % 256, g = (x * 5 + y * 53) % 256, b = h % 256;
      switch (world.depth()) {
        case PixelDepth::Eight:
          world.pixel8(x, y) = PF_Pixel{uint8_t(alpha), uint8_t(r), uint8_t(g), uint8_t(b)};
          break;
        case PixelDepth::Sixteen:
          world.pixel16(x, y) = PF_Pixel16{uint16_t(alpha * 128), uint16_t(r * 128), uint16_t(g * 128),
                                           uint16_t(b * 128)};
          break;
        case PixelDepth::Float:
          world.pixelFloat(x, y) = PF_PixelFloat{alpha / 255.0f, r / 255.0f, g / 255.0f, b / 255.0f};
          break;
      }
    }
  }
}

inline World patternWorld(PixelDepth depth, int32_t width, int32_t height, WorldOptions options = {},
                          uint32_t seed = 0) {
  World world(depth, width, height, options);
  fillPattern(world, seed);
  return world;
}

// True when every pixel of the world is transparent black.
inline bool allClear(const World& world) {
  World clear(world.depth(), world.width(), world.height());
  return world.samePixels(clear);
}

// The headless host's area samplers in the engine's sampler shape; the block's src is the world record.
inline int32_t headlessHostSampler8(void*, int32_t x, int32_t y, const SampleParams* block, void* pixel) {
  return headless::sampleArea8(static_cast<const PF_EffectWorld*>(block->src), x, y, block->x_radius,
                               block->y_radius, static_cast<PF_Pixel*>(pixel));
}
inline int32_t headlessHostSampler16(void*, int32_t x, int32_t y, const SampleParams* block, void* pixel) {
  return headless::sampleArea16(static_cast<const PF_EffectWorld*>(block->src), x, y, block->x_radius,
                                block->y_radius, static_cast<PF_Pixel16*>(pixel));
}
inline int32_t headlessHostSamplerFloat(void*, int32_t x, int32_t y, const SampleParams* block, void* pixel) {
  return headless::sampleAreaFloat(static_cast<const PF_EffectWorld*>(block->src), x, y, block->x_radius,
                                   block->y_radius, static_cast<PF_PixelFloat*>(pixel));
}

// What a render of input into a world shaped like output must give: the engine's plan for the
// same values and geometry, carried out pixel by pixel over the output's extent_hint.
// The layer size is what the host told the plug-in (in_data width and height).
inline World expectedRender(const World& input, const World& output, const EffectValues& values,
                            const RenderSettings& settings, bool smartRender, int32_t layerWidth,
                            int32_t layerHeight) {
  const PF_EffectWorld& outRecord = *output.record();
  World expected(output.depth(), output.width(), output.height(),
                 WorldOptions{0, outRecord.origin_x, outRecord.origin_y, Rect::from(outRecord.extent_hint)});

  PF_InData in{};
  in.downsample_x = settings.downsampleX;
  in.downsample_y = settings.downsampleY;
  in.pixel_aspect_ratio = settings.pixelAspect;
  in.width = layerWidth;
  in.height = layerHeight;
  const EffectValues& params = values;
  TileRenderInputs inputs = renderInputsOf(in, *input.record(), outRecord, params, smartRender,
                                           settings.quality == PF_Quality_HI);
  inputs.sampleFn = output.depth() == PixelDepth::Eight     ? &headlessHostSampler8
                    : output.depth() == PixelDepth::Sixteen ? &headlessHostSampler16
                                                            : &headlessHostSamplerFloat;
  // The plug-in takes its maths from the host's ansi table; so does the expectation.
  const PF_ANSICallbacks ansi = headless::makeAnsiCallbacks();
  TileRenderPlan plan = planTileRender(inputs, MathFunctions{ansi.cos, ansi.sin, ansi.sqrt});
  const Rect area = Rect::from(outRecord.extent_hint);

  for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, output.height()); ++y) {
    for (int32_t x = std::max(area.left, 0); x < std::min(area.right, output.width()); ++x) {
      void* pixel = expected.depth() == PixelDepth::Eight     ? static_cast<void*>(&expected.pixel8(x, y))
                    : expected.depth() == PixelDepth::Sixteen ? static_cast<void*>(&expected.pixel16(x, y))
                                                              : static_cast<void*>(&expected.pixelFloat(x, y));
      switch (plan.mode) {
        case TileRenderMode::ClearOutput:
          break;  // already transparent black
        case TileRenderMode::CopyInput: {
          const int32_t sx = x + plan.copyOffsetX, sy = y + plan.copyOffsetY;
          if (sx < 0 || sy < 0 || sx >= input.width() || sy >= input.height()) break;
          std::memcpy(pixel, input.row(sy) + size_t(sx) * headless::bytesPerPixel(input.depth()),
                      headless::bytesPerPixel(input.depth()));
          break;
        }
        case TileRenderMode::MapTiles: {
          int32_t err = 0;
          if (plan.kernel == TileKernel::Plain) {
            err = plainTileKernel(&plan.record, x, y, nullptr, pixel);
          } else if (expected.depth() == PixelDepth::Eight) {
            err = cutTileKernel8(&plan.record, x, y, nullptr, static_cast<Pixel8*>(pixel));
          } else if (expected.depth() == PixelDepth::Sixteen) {
            err = cutTileKernel16(&plan.record, x, y, nullptr, static_cast<Pixel16*>(pixel));
          } else {
            err = cutTileKernelFloat(&plan.record, x, y, nullptr, static_cast<PixelFloat*>(pixel));
          }
          if (err != 0) ADD_FAILURE() << "sampler failed at " << x << ", " << y;
          break;
        }
      }
    }
  }
  return expected;
}

// The first pixel where two worlds of the same shape differ, for a readable failure.
inline std::string firstDifference(const World& a, const World& b) {
  if (a.depth() != b.depth() || a.width() != b.width() || a.height() != b.height()) return "different shapes";
  const size_t bytes = headless::bytesPerPixel(a.depth()) * size_t(a.width());
  for (int32_t y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.row(y), b.row(y), bytes) == 0) continue;
    for (int32_t x = 0; x < a.width(); ++x) {
      const size_t px = headless::bytesPerPixel(a.depth());
      if (std::memcmp(a.row(y) + x * px, b.row(y) + x * px, px) != 0)
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return "none";
}

}  // namespace tesselon::plugin_test
