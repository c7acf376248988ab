/*
 * Times complete smart renders and registers one benchmark for each combination of size, depth,
 * tile work, quality and thread count. Frames, host and settings are prepared ahead of the timed
 * loop, so the loop holds the render, its error check and the clearing of the log.
 */
#include "bench/frame_benchmarks.h"

#include "bench/bench_frames.h"
#include "bench/bench_names.h"
#include "bench/bench_options.h"
#include "bench/plugin_session.h"

namespace tesselon::bench {
namespace {

using headless::PixelDepth;

void runFrame(benchmark::State& state, FrameSize size, PixelDepth depth, TileWork work, Quality quality,
              int threads) {
  headless::World& input = sharedNoiseFrame(depth, size);
  headless::World output(depth, size.width, size.height);
  const auto host = hostWithSetting(work);
  const headless::RenderSettings settings = renderSettingsOf(quality == Quality::High, threads);
  for (auto _ : state) {
    const PF_Err error = host->smartRender(input, output, settings);
    if (error != PF_Err_NONE) {
      state.SkipWithError("the smart render failed");
      // SkipWithError does not leave the loop by itself, so the break is needed.
      break;
    }
    host->log().clear();  // the log keeps every call; it must not grow over the run
  }
  // The 64-bit factor keeps the product from overflowing: at 7680 x 4320 a 32-bit total would
  // overflow after 64 iterations.
  state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

}  // namespace

void registerFrameBenchmark(FrameSize size, PixelDepth depth, TileWork work, Quality quality, int threads) {
  withRunSettings(benchmark::RegisterBenchmark(frameBenchName(size, depth, work, quality, threads).c_str(), runFrame,
                                               size, depth, work, quality, threads));
}

void registerFrameBenchmarks(const std::vector<int>& threadCounts) {
  for (const FrameSize size : {kHd, kUhd}) {
    for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
      for (const TileWork work : {TileWork::Plain, TileWork::CutOverlap}) {
        for (const Quality quality : {Quality::Low, Quality::High}) {
          for (const int threads : threadCounts) {
            registerFrameBenchmark(size, depth, work, quality, threads);
          }
        }
      }
    }
  }
  for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
    for (const TileWork work : {TileWork::Plain, TileWork::CutOverlap}) {
      // Needs a non-empty list whose last entry is the largest thread count. With the counts {1,
      // 8}, the loops above register 48 benchmarks and this one adds 6, all on 8 threads.
      registerFrameBenchmark(k8k, depth, work, Quality::Low, threadCounts.back());
    }
  }
}

}  // namespace tesselon::bench
