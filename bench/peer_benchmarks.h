#pragma once
// The peers on the same frames: cv::remap (bilinear, transparent border) on the plug-in's
// Cut-Tiles-off mapping, at the same depth and thread count, and a memcpy of the frame.
#include <vector>

namespace tesselon::bench {

void registerPeerBenchmarks(const std::vector<int>& threadCounts);

}  // namespace tesselon::bench
