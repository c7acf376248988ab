/*
 * Times one sampler call by replaying a recorded list of input positions through a function
 * pointer of the engine's sampler type. The plain kernel runs once with a sampler that records
 * instead of sampling, and runSamples then walks that list for each depth, kind and path, so the
 * kernel's own arithmetic stays out of the timed loop. Registration only names the cases; the list
 * is built when the first of them runs and is then shared by the rest. Its row-by-row layout ties
 * every frame used here to the size kHd.
 */
#include "bench/sampler_benchmarks.h"

#include <cstdint>
#include <vector>

#include "bench/bench_frames.h"
#include "bench/bench_names.h"
#include "bench/bench_options.h"
#include "bench/remap_maps.h"
#include "engine/tile_kernels.h"
#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/samplers.h"
#include "headless_host/callbacks/host_context.h"
#include "host_pixel_services/sampling.h"
#include "plugin/engine_bridge.h"

namespace tesselon::bench {
namespace {

using headless::PixelDepth;

// One entry per output pixel. A whole pixel is 65536, so 98304 means 1.5 pixels.
struct SamplePosition {
  int32_t x, y;  // 16.16
};

// The kernel's "pixel" is the position entry; the position replaces the sample.
int32_t recordPosition(void* /*effectRef*/, int32_t x, int32_t y, const SampleParams* /*block*/, void* entry) {
  *static_cast<SamplePosition*>(entry) = SamplePosition{x, y};
  return 0;
}

// The positions the plain kernel asks of the sampler for every pixel of the frame, row by row.
const std::vector<SamplePosition>& plainPositions() {
  // A function-local static, so the kernel pass happens once, on the first call, and the returned
  // reference stays valid for later benchmarks.
  static const std::vector<SamplePosition> positions = [] {
    TileMapRecord record = plainMappingOf(sharedNoiseFrame(PixelDepth::Eight, kHd));
    // Must be set before the loop: the kernel calls whatever sampler its record holds.
    record.sampleFn = &recordPosition;
    std::vector<SamplePosition> all(size_t(kHd.width) * size_t(kHd.height));
    for (int32_t y = 0; y < kHd.height; ++y) {
      // The entry for (3, 2) in a 1920-wide frame is 2 x 1920 + 3 = 3843, the index runSamples
      // reads back.
      for (int32_t x = 0; x < kHd.width; ++x) plainTileKernel(&record, x, y, nullptr, &all[size_t(y) * kHd.width + x]);
    }
    return all;
  }();
  return positions;
}

// Gives the library the callback's signature, so both paths cost the same indirect call. The
// effect reference is ignored, and Pixel must match the depth of the world behind block->src,
// since the cast checks nothing.
template <class Pixel>
int32_t librarySample(void*, int32_t x, int32_t y, const SampleParams* block, void* pixel) {
  const auto& src = *static_cast<const PF_EffectWorld*>(block->src);
  pixel_services::sampleBilinear(pixel_services::bufferOf<Pixel>(src), x, y, static_cast<Pixel*>(pixel));
  return 0;
}

// Unlike the bilinear form this also reads the radii, so the block must have been filled from a
// plan.
template <class Pixel>
int32_t libraryAreaSample(void*, int32_t x, int32_t y, const SampleParams* block, void* pixel) {
  const auto& src = *static_cast<const PF_EffectWorld*>(block->src);
  pixel_services::sampleArea(pixel_services::bufferOf<Pixel>(src), x, y, block->x_radius, block->y_radius,
                             static_cast<Pixel*>(pixel));
  return 0;
}

SampleFn bilinearSamplerOf(PixelDepth depth, SamplePath path) {
  switch (depth) {
    case PixelDepth::Eight:
      return path == SamplePath::HostCallback ? toSampleFn(&headless::callbacks::subpixelSample8)
                                              : &librarySample<PF_Pixel>;
    case PixelDepth::Sixteen:
      return path == SamplePath::HostCallback ? toSampleFn(&headless::callbacks::subpixelSample16)
                                              : &librarySample<PF_Pixel16>;
    case PixelDepth::Float:
      return path == SamplePath::HostCallback ? toSampleFn(&headless::callbacks::subpixelSampleFloat)
                                              : &librarySample<PF_PixelFloat>;
  }
  // Reached only by a value outside the three depths; a new depth needs its case in both selectors
  // before it is registered.
  return nullptr;
}

SampleFn areaSamplerOf(PixelDepth depth, SamplePath path) {
  switch (depth) {
    case PixelDepth::Eight:
      return path == SamplePath::HostCallback ? toSampleFn(&headless::callbacks::areaSample8)
                                              : &libraryAreaSample<PF_Pixel>;
    case PixelDepth::Sixteen:
      return path == SamplePath::HostCallback ? toSampleFn(&headless::callbacks::areaSample16)
                                              : &libraryAreaSample<PF_Pixel16>;
    case PixelDepth::Float:
      return path == SamplePath::HostCallback ? toSampleFn(&headless::callbacks::areaSampleFloat)
                                              : &libraryAreaSample<PF_PixelFloat>;
  }
  return nullptr;
}

// One iteration samples the whole frame once; everything before the loop is setup and is not
// timed.
void runSamples(benchmark::State& state, PixelDepth depth, SampleKind kind, SamplePath path) {
  headless::World& input = sharedNoiseFrame(depth, kHd);
  headless::World output(depth, kHd.width, kHd.height);
  const std::vector<SamplePosition>& positions = plainPositions();
  headless::HostContext host;
  SampleParams block;
  if (kind == SampleKind::Area) {
    // The radii the plug-in asks at high quality for the plain setting.
    const TileRenderPlan plan = planTileRender(renderInputsOf(TileWork::Plain, input, true), standardMathFunctions());
    block = plan.record.sampleParams;
  }
  // Set after the plan's parameters are copied, because that copy replaces the whole block, src
  // included.
  block.src = input.record();
  // Through a pointer the compiler cannot see through, as the kernel holds it in its record.
  SampleFn sample = kind == SampleKind::Area ? areaSamplerOf(depth, path) : bilinearSamplerOf(depth, path);
  benchmark::DoNotOptimize(sample);
  void* effectRef = host.effectRef();
  const size_t pixelBytes = headless::bytesPerPixel(depth);
  for (auto _ : state) {
    // Opened on the library path too, so both paths carry the same batch cost.
    const headless::SampleCountBatch counts(&host);
    for (int32_t y = 0; y < kHd.height; ++y) {
      std::byte* row = output.row(y);
      const SamplePosition* p = &positions[size_t(y) * kHd.width];
      for (int32_t x = 0; x < kHd.width; ++x) {
        benchmark::DoNotOptimize(sample(effectRef, p[x].x, p[x].y, &block, row + size_t(x) * pixelBytes));
      }
    }
    // Makes the written pixels count as observed, so the compiler cannot drop the stores.
    benchmark::ClobberMemory();
  }
  // An item is one sample. At 2,073,600 per iteration the total passes int32 by iteration 1036,
  // hence the 64-bit factor.
  state.SetItemsProcessed(state.iterations() * int64_t{kHd.width} * kHd.height);
}

}  // namespace

void registerSamplerBenchmarks() {
  for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
    for (const SampleKind kind : {SampleKind::Bilinear, SampleKind::Area}) {
      for (const SamplePath path : {SamplePath::HostCallback, SamplePath::Library}) {
        withRunSettings(benchmark::RegisterBenchmark(samplerBenchName(depth, kind, path).c_str(), runSamples, depth,
                                                     kind, path));
      }
    }
  }
}

}  // namespace tesselon::bench
