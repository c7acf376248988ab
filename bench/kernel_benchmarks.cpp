#include "bench/kernel_benchmarks.h"

#include "bench/bench_frames.h"
#include "bench/bench_names.h"
#include "bench/bench_options.h"
#include "engine/tile_kernels.h"
#include "headless_host/host_callbacks.h"
#include "host/engine_bridge.h"

namespace tesselon::bench {
namespace {

using headless::PixelDepth;

int32_t nullSample(void* /*effectRef*/, int32_t /*x*/, int32_t /*y*/, const SampleParams* /*block*/,
                   void* /*pixel*/) {
  return 0;
}

// With a null effect_ref the emulation's samplers only sample: no call counting, no faults.
SampleFn bilinearSamplerOf(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::Eight:
      return toSampleFn(&headless::callbacks::areaSample8);
    case PixelDepth::Sixteen:
      return toSampleFn(&headless::callbacks::areaSample16);
    case PixelDepth::Float:
      return toSampleFn(&headless::callbacks::areaSampleFloat);
  }
  return nullptr;
}

PlainKernelFn kernelOf(TileWork work, PixelDepth depth) {
  if (work == TileWork::Plain) return &plainTileKernel;
  switch (depth) {
    case PixelDepth::Eight:
      return reinterpret_cast<PlainKernelFn>(&cutTileKernel8);
    case PixelDepth::Sixteen:
      return reinterpret_cast<PlainKernelFn>(&cutTileKernel16);
    case PixelDepth::Float:
      return reinterpret_cast<PlainKernelFn>(&cutTileKernelFloat);
  }
  return nullptr;
}

void runKernel(benchmark::State& state, TileWork work, PixelDepth depth, Sampler sampler) {
  headless::World& input = sharedNoiseFrame(depth, kHd);
  headless::World output(depth, input.width(), input.height());
  TileRenderPlan plan = planTileRender(renderInputsOf(work, input, false), standardMathFunctions());
  if (plan.mode != TileRenderMode::MapTiles) {
    state.SkipWithError("the setting does not map tiles");
    return;
  }
  plan.record.sampleFn = sampler == Sampler::Null ? &nullSample : bilinearSamplerOf(depth);
  const PlainKernelFn kernel = kernelOf(work, depth);
  const size_t pixelBytes = headless::bytesPerPixel(depth);
  for (auto _ : state) {
    for (int32_t y = 0; y < output.height(); ++y) {
      std::byte* row = output.row(y);
      for (int32_t x = 0; x < output.width(); ++x) {
        benchmark::DoNotOptimize(kernel(&plan.record, x, y, nullptr, row + static_cast<size_t>(x) * pixelBytes));
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{output.width()} * output.height());
}

}  // namespace

void registerKernelBenchmarks() {
  for (const TileWork work : {TileWork::Plain, TileWork::CutNoOverlap, TileWork::CutOverlap}) {
    for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
      for (const Sampler sampler : {Sampler::Null, Sampler::Bilinear}) {
        withRunSettings(benchmark::RegisterBenchmark(kernelBenchName(work, depth, sampler).c_str(), runKernel, work,
                                                     depth, sampler));
      }
    }
  }
}

}  // namespace tesselon::bench
