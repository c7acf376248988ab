/*
 * Times whole RGBA frames through FrameRenderer. Registration crosses frame size, tile work,
 * quality, thread count and the paths from measuredFramePaths. Each registered entry runs
 * runFusedFrame, which converts the noise frame and sets up the renderer before the timed loop, so
 * that only render calls are measured.
 */
#include "bench/fused_frame_benchmarks.h"

#include <cstring>

#include "bench/bench_options.h"
#include "frame_renderer/frame_renderer.h"
#include "frame_renderer/rgba_pixels.h"

namespace tesselon::bench {
namespace {

using frame_renderer::FramePath;

// The shared 8-bit noise frame as RGBA8888, as a frame renderer's caller hands it over.
std::vector<uint32_t> rgbaNoiseFrame(FrameSize size) {
  const headless::World& world = sharedNoiseFrame(headless::PixelDepth::Eight, size);
  std::vector<uint32_t> rgba(std::size_t(size.width) * std::size_t(size.height));
  for (int32_t y = 0; y < size.height; ++y) {
    // Source rows are looked up through row(y), while the output is tightly packed: row 2 of a
    // 1920-pixel-wide frame starts at index 3840.
    hostPixelsToRgba(reinterpret_cast<const Pixel8*>(world.row(y)), rgba.data() + std::size_t(y) * size.width,
                     std::size_t(size.width));
  }
  return rgba;
}

void runFusedFrame(benchmark::State& state, FrameSize size, TileWork work, Quality quality, FramePath path,
                   int threads) {
  const std::vector<uint32_t> input = rgbaNoiseFrame(size);
  std::vector<uint32_t> output(input.size());
  FrameRenderer renderer(unsigned(size.width), unsigned(size.height), threads);
  // Stopping here keeps another path's time from being reported under this path's name.
  if (!renderer.useFramePath(path)) {
    state.SkipWithError("the processor does not have this path");
    return;
  }
  FrameValues values;
  values.params = tileSettingOf(work);
  values.highQuality = quality == Quality::High;
  for (auto _ : state) {
    renderer.render(values, input.data(), output.data());
    benchmark::DoNotOptimize(output.data());
  }
  // One item is one pixel, so an HD iteration adds 1920 * 1080 = 2,073,600.
  state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

}  // namespace

std::vector<FramePath> measuredFramePaths() {
  // Scalar goes in without a support test, so the list is never empty; the others follow only if
  // the processor has them.
  std::vector<FramePath> paths{FramePath::Scalar};
  for (FramePath path : {FramePath::Sse2, FramePath::Avx2, FramePath::Avx512}) {
    if (frame_renderer::framePathSupported(path)) paths.push_back(path);
  }
  return paths;
}

void registerFusedFrameBenchmarks(const std::vector<int>& threadCounts) {
  for (const FrameSize size : {kHd, kUhd}) {
    for (const TileWork work : {TileWork::Plain, TileWork::CutOverlap}) {
      for (const Quality quality : {Quality::Low, Quality::High}) {
        for (const FramePath path : measuredFramePaths()) {
          for (const int threads : threadCounts) {
            withRunSettings(benchmark::RegisterBenchmark(
                fusedFrameBenchName(size, work, quality, path, threads).c_str(), runFusedFrame, size, work, quality,
                path, threads));
          }
        }
      }
    }
  }
}

}  // namespace tesselon::bench
