/*
 * Times OpenCV's bilinear remap and a plain memory copy on shared noise frames, as yardsticks for
 * the render times. Registration walks sizes, depths, map variants and thread counts and binds
 * each combination to a run function, which does its work only when the benchmark library calls
 * it. A remap run prepares its maps and output ahead of the timed loop, so only the work that its
 * variant selects is measured.
 */
#include "bench/peer_benchmarks.h"

#include <cstring>
#include <vector>

#include <opencv2/core.hpp>

#include "bench/bench_frames.h"
#include "bench/bench_names.h"
#include "bench/bench_options.h"
#include "bench/remap_maps.h"

namespace tesselon::bench {
namespace {

using headless::PixelDepth;

// Restores OpenCV's thread count when a benchmark ends, so that each sets only its own.
class OpenCvThreads {
 public:
  explicit OpenCvThreads(int threads) : previous_(cv::getNumThreads()) { cv::setNumThreads(threads); }
  ~OpenCvThreads() { cv::setNumThreads(previous_); }
  OpenCvThreads(const OpenCvThreads&) = delete;
  OpenCvThreads& operator=(const OpenCvThreads&) = delete;

 private:
  int previous_;
};

void runRemap(benchmark::State& state, FrameSize size, PixelDepth depth, RemapVariant variant, int threads) {
  // Set before the maps are built, because buildFloatMap splits its rows over the same OpenCV
  // threads.
  const OpenCvThreads threadScope(threads);
  headless::World& input = sharedNoiseFrame(depth, size);
  const cv::Mat source = matOf(input);
  // Allocated once with the size and type that cv::remap produces, so that it reuses the buffer
  // and no iteration pays for an allocation.
  cv::Mat output(size.height, size.width, cvTypeOf(depth));
  const TileMapRecord mapping = plainMappingOf(input);
  cv::Mat floatMap(size.height, size.width, CV_32FC2);
  buildFloatMap(mapping, floatMap);
  const FixedMaps fixed = fixedMapsOf(floatMap);
  for (auto _ : state) {
    switch (variant) {
      case RemapVariant::FixedMaps:
        remapBilinear(source, output, fixed.positions, fixed.weights);
        break;
      case RemapVariant::FloatMaps:
        remapBilinear(source, output, floatMap, cv::Mat());
        break;
      case RemapVariant::BuildingMaps:
        // Overwrites the map filled before the loop, so the cost of computing the positions counts
        // in this variant alone.
        buildFloatMap(mapping, floatMap);
        remapBilinear(source, output, floatMap, cv::Mat());
        break;
    }
    benchmark::DoNotOptimize(output.data);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{size.width} * size.height);
}

void runCopy(benchmark::State& state, FrameSize size, PixelDepth depth) {
  const headless::World& input = sharedNoiseFrame(depth, size);
  std::vector<std::byte> output(input.bytes().size());
  for (auto _ : state) {
    std::memcpy(output.data(), input.bytes().data(), output.size());
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output.size()));
}

}  // namespace

void registerPeerBenchmarks(const std::vector<int>& threadCounts) {
  for (const FrameSize size : {kHd, kUhd, k8k}) {
    // 7680 x 4320 on all threads only, as the frames it is compared with.
    const std::vector<int> counts = size.width == k8k.width ? std::vector<int>{threadCounts.back()} : threadCounts;
    for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
      withRunSettings(benchmark::RegisterBenchmark(copyBenchName(size, depth).c_str(), runCopy, size, depth));
      for (const RemapVariant variant : {RemapVariant::FixedMaps, RemapVariant::FloatMaps, RemapVariant::BuildingMaps}) {
        for (const int threads : counts) {
          withRunSettings(benchmark::RegisterBenchmark(remapBenchName(size, depth, variant, threads).c_str(), runRemap,
                                                       size, depth, variant, threads));
        }
      }
    }
  }
}

}  // namespace tesselon::bench
