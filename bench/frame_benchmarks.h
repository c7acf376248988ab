#pragma once
// Whole frames through the plug-in's MainEntry (smart pre-render and render) on the headless
// host, at every depth, both frame sizes (and 7680 x 4320 at low quality on all threads), low
// and high quality, over the given thread counts.
#include <vector>

#include "bench/bench_frames.h"
#include "bench/bench_names.h"

namespace tesselon::bench {

void registerFrameBenchmarks(const std::vector<int>& threadCounts);
// One more whole-frame measurement (the scaling check adds a thread count).
void registerFrameBenchmark(FrameSize size, headless::PixelDepth depth, TileWork work, Quality quality, int threads);

}  // namespace tesselon::bench
