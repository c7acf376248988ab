#pragma once
// Whole 8-bit RGBA frames through the frame renderer that the frei0r filter and the web page
// use, on every frame path this processor has (the per-pixel path and the fused rows in each
// instruction set's lanes), on the same noise frames and tile settings as the plug-in's runs.
#include <vector>

#include "bench/bench_frames.h"
#include "bench/bench_names.h"
#include "frame_renderer/frame_path.h"

namespace tesselon::bench {

void registerFusedFrameBenchmarks(const std::vector<int>& threadCounts);

// The paths measured: the per-pixel path and every fused path the processor has.
std::vector<frame_renderer::FramePath> measuredFramePaths();

}  // namespace tesselon::bench
