#include "bench/kernel_benchmarks.h"

#include <functional>
#include <thread>
#include <vector>

#include "bench/bench_frames.h"
#include "bench/bench_names.h"
#include "bench/bench_options.h"
#include "engine/tile_kernels.h"
#include "headless_host/callbacks/host_callbacks.h"
#include "plugin/engine_bridge.h"

namespace tesselon::bench {
namespace {

using headless::PixelDepth;

template <class Pixel>
struct PixelDepthFull;
template <>
struct PixelDepthFull<Pixel8> {
  static constexpr uint8_t value = kFull8;
};
template <>
struct PixelDepthFull<Pixel16> {
  static constexpr uint16_t value = kFull16;
};
template <>
struct PixelDepthFull<PixelFloat> {
  static constexpr float value = 1.0f;
};

// The sampler that does nothing but mark its pixel opaque, so that the cut kernels still run
// their edge fade and blend (they skip both for a transparent sample) and time only their own work.
template <class Pixel>
int32_t opaqueSample(void* /*effectRef*/, int32_t /*x*/, int32_t /*y*/, const SampleParams* /*block*/,
                     void* pixel) {
  static_cast<Pixel*>(pixel)->alpha = PixelDepthFull<Pixel>::value;
  return 0;
}

SampleFn nullSamplerOf(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::Eight:
      return &opaqueSample<Pixel8>;
    case PixelDepth::Sixteen:
      return &opaqueSample<Pixel16>;
    case PixelDepth::Float:
      return &opaqueSample<PixelFloat>;
  }
  return nullptr;
}

// With a null effect_ref the headless host's samplers only sample: no call counting, no faults.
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

// Every kernel as the untyped pixel function that the host's iterator calls: the cut kernels
// differ from it only in the pointee type of the two pixel pointers, which are passed alike
// (host/engine_bridge.h makes the same conversion for the plug-in).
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

// Rows [top, bottom) of the output through the kernel, as a host iterator would call it.
void runRows(PlainKernelFn kernel, TileMapRecord& record, headless::World& output, int32_t top, int32_t bottom) {
  const size_t pixelBytes = headless::bytesPerPixel(output.depth());
  for (int32_t y = top; y < bottom; ++y) {
    std::byte* row = output.row(y);
    for (int32_t x = 0; x < output.width(); ++x) {
      benchmark::DoNotOptimize(kernel(&record, x, y, nullptr, row + static_cast<size_t>(x) * pixelBytes));
    }
  }
}

void runKernel(benchmark::State& state, TileWork work, PixelDepth depth, Sampler sampler, int threads) {
  headless::World& input = sharedNoiseFrame(depth, kHd);
  headless::World output(depth, input.width(), input.height());
  TileRenderPlan plan = planTileRender(renderInputsOf(work, input, false), standardMathFunctions());
  if (plan.mode != TileRenderMode::MapTiles) {
    state.SkipWithError("the setting does not map tiles");
    return;
  }
  plan.record.sampleFn = sampler == Sampler::Null ? nullSamplerOf(depth) : bilinearSamplerOf(depth);
  const PlainKernelFn kernel = kernelOf(work, depth);
  const int32_t height = output.height();
  for (auto _ : state) {
    if (threads == 1) {
      runRows(kernel, plan.record, output, 0, height);
    } else {
      // Row bands on threads started for each frame, as the headless host's iterators do.
      std::vector<std::thread> bands;
      for (int band = 1; band < threads; ++band) {
        bands.emplace_back(runRows, kernel, std::ref(plan.record), std::ref(output), height * band / threads,
                           height * (band + 1) / threads);
      }
      runRows(kernel, plan.record, output, 0, height / threads);
      for (std::thread& t : bands) t.join();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{output.width()} * height);
}

}  // namespace

void registerKernelScalingBenchmark(int threads) {
  withRunSettings(benchmark::RegisterBenchmark(kernelScalingBenchName(threads).c_str(), runKernel, TileWork::Plain,
                                               PixelDepth::Sixteen, Sampler::Bilinear, threads));
}

void registerKernelBenchmarks() {
  for (const TileWork work : {TileWork::Plain, TileWork::CutNoOverlap, TileWork::CutOverlap}) {
    for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
      for (const Sampler sampler : {Sampler::Null, Sampler::Bilinear}) {
        withRunSettings(benchmark::RegisterBenchmark(kernelBenchName(work, depth, sampler).c_str(), runKernel, work,
                                                     depth, sampler, 1));
      }
    }
  }
}

}  // namespace tesselon::bench
