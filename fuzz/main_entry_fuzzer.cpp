// The plug-in's entry point on the headless host: arbitrary commands, raw parameter values,
// worlds of any depth, size, padding and origin, requests, scale ratios, and suites and
// callbacks that fail. The plug-in's sources are linked in, instrumented like the host.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <optional>

#include "headless_host/driver/headless_host.h"
#include "plugin/main_entry.h"

namespace {

using namespace tesselon::headless;

PixelDepth depthFrom(FuzzedDataProvider& data) {
  return std::array{PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}[data.ConsumeIntegralInRange(0, 2)];
}

// A small world, so that every run stays short. Its origin may be anywhere a layer can be:
// the world's far edge, origin plus size, is still an int32 layer coordinate.
int32_t originFrom(FuzzedDataProvider& data) {
  constexpr int32_t kMaxSize = 40;
  if (data.ConsumeBool()) return data.ConsumeIntegralInRange(-kMaxSize, kMaxSize);
  return data.ConsumeIntegralInRange(INT32_MIN, INT32_MAX - kMaxSize);
}

World worldFrom(FuzzedDataProvider& data, PixelDepth depth) {
  WorldOptions options;
  // Rows padded by whole channels, so that every pixel stays aligned as in a host's world.
  const int32_t channelBytes = int32_t(bytesPerPixel(depth) / 4);
  options.rowPadding = data.ConsumeIntegralInRange(0, 12) * channelBytes;
  options.originX = originFrom(data);
  options.originY = originFrom(data);
  return World(depth, data.ConsumeIntegralInRange(0, 40), data.ConsumeIntegralInRange(0, 40), options);
}

PF_RationalScale ratioFrom(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) return {data.ConsumeIntegral<A_long>(), data.ConsumeIntegral<A_u_long>()};
  return {data.ConsumeIntegralInRange<A_long>(1, 8), data.ConsumeIntegralInRange<A_u_long>(1, 8)};
}

Rect rectFrom(FuzzedDataProvider& data) {
  return {data.ConsumeIntegral<int32_t>(), data.ConsumeIntegral<int32_t>(), data.ConsumeIntegral<int32_t>(),
          data.ConsumeIntegral<int32_t>()};
}

RenderSettings settingsFrom(FuzzedDataProvider& data) {
  RenderSettings s;
  s.currentTime = data.ConsumeIntegral<A_long>();
  s.timeStep = data.ConsumeIntegral<A_long>();
  s.timeScale = data.ConsumeIntegral<A_u_long>();
  s.downsampleX = ratioFrom(data);
  s.downsampleY = ratioFrom(data);
  s.pixelAspect = ratioFrom(data);
  s.quality = data.ConsumeBool() ? PF_Quality_HI : PF_Quality_LO;
  if (data.ConsumeBool()) s.request = rectFrom(data);
  if (data.ConsumeBool()) s.layerWidth = data.ConsumeIntegral<int32_t>();
  if (data.ConsumeBool()) s.layerHeight = data.ConsumeIntegral<int32_t>();
  s.iterationThreads = data.ConsumeIntegralInRange(1, 3);
  return s;
}

// The suites the plug-in may ask for, refused in any of the ways a host can refuse.
void injectFaults(FuzzedDataProvider& data, FaultInjection& faults) {
  static constexpr std::array<std::pair<const char*, A_long>, 8> kSuites = {{
      {kPFSampling8Suite, kPFSampling8SuiteVersion1}, {kPFSampling16Suite, kPFSampling16SuiteVersion1},
      {kPFSamplingFloatSuite, kPFSamplingFloatSuiteVersion1}, {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1},
      {kPFWorldSuite, kPFWorldSuiteVersion2}, {kPFIterate8Suite, kPFIterate8SuiteVersion1},
      {kPFIterate16Suite, kPFIterate16SuiteVersion1}, {kPFPixelFormatSuite, kPFPixelFormatSuiteVersion2},
  }};
  const PF_Err error = data.ConsumeBool() ? PF_Err_OUT_OF_MEMORY : data.ConsumeIntegral<PF_Err>();
  switch (data.ConsumeIntegralInRange(0, 13)) {
    case 0: {
      const auto& [name, version] = kSuites[data.ConsumeIntegralInRange<size_t>(0, kSuites.size() - 1)];
      faults.setSuiteFault(name, version, SuiteFault(data.ConsumeIntegralInRange(0, 3)), error);
      break;
    }
    case 1: faults.withoutBasicSuite(); break;
    case 2: faults.failAddParam(data.ConsumeIntegralInRange(1, 6), error); break;
    case 3: faults.failCheckoutParam(error, data.ConsumeIntegralInRange(-1, 6)); break;
    case 4: faults.failCheckinParam(error); break;
    case 5: faults.failCheckoutLayer(data.ConsumeIntegralInRange(-1, 2), error); break;
    case 6: faults.failCheckoutLayerPixels({data.ConsumeBool() ? error : PF_Err_NONE, true}); break;
    case 7: faults.failCheckoutOutput({data.ConsumeBool() ? error : PF_Err_NONE, true}); break;
    case 8: faults.failSampler(error, data.ConsumeIntegralInRange<int64_t>(1, 200)); break;
    case 9: faults.failFill(error); break;
    case 10: faults.failCopy(error); break;
    case 11: faults.failIterate(error); break;
    case 12: faults.forcePixelFormat(data.ConsumeIntegral<PF_PixelFormat>(), data.ConsumeBool() ? error : 0); break;
    default: faults.abortWith(error); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  HeadlessHost host(&MainEntry);
  for (int n = data.ConsumeIntegralInRange(0, 2); n > 0; --n) injectFaults(data, host.faults());
  if (data.ConsumeBool()) host.globalSetup();
  if (data.ConsumeBool()) host.paramsSetup();
  for (int i = 1; i <= host.params().count(); ++i) {
    if (data.ConsumeBool()) host.params().setRawValue(i, data.ConsumeIntegral<int32_t>());
  }
  const PixelDepth depth = depthFrom(data);
  World input = worldFrom(data, depth);
  World output = worldFrom(data, data.ConsumeBool() ? depth : depthFrom(data));
  const RenderSettings settings = settingsFrom(data);
  switch (data.ConsumeIntegralInRange(0, 4)) {
    case 0: host.smartRender(input, settings); break;
    case 1: host.smartRender(input, output, settings); break;
    case 2: host.legacyRender(input, settings); break;
    case 3: host.legacyRender(input, output, settings); break;
    default: {
      // Any command, with the records of a render and any of the extras.
      host.prepareRender(settings, data.ConsumeBool() ? &input : nullptr, &output);
      void* extras[] = {nullptr, host.preRenderExtra(), host.smartRenderExtra()};
      host.callMainEntry(data.ConsumeIntegral<PF_Cmd>(), host.paramArray(), output.record(),
                         extras[data.ConsumeIntegralInRange(0, 2)]);
      break;
    }
  }
  return 0;
}
