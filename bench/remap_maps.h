#pragma once
// The plug-in's Cut-Tiles-off mapping as OpenCV remap maps: for every output pixel, the input
// position that the plain tile kernel hands to the sampler. Built by running the engine's own
// kernel with a sampler that records the position instead of sampling, so both sides map alike.
#include <opencv2/core.hpp>

#include "engine/tile_geometry.h"
#include "headless_host/state/world.h"

namespace tesselon::bench {

// The record of the plain (Cut Tiles off, low quality) render of the whole input.
TileMapRecord plainMappingOf(const headless::World& input);

// Fills map (CV_32FC2, output size) with the input positions in pixels (pixel i's centre at i),
// rows split over cv::parallel_for_, so it uses the threads that cv::setNumThreads allows.
void buildFloatMap(const TileMapRecord& plainRecord, cv::Mat& map);

// OpenCV's own fixed-point form of the same maps (cv::convertMaps), its fastest remap input.
struct FixedMaps {
  cv::Mat positions;  // CV_16SC2: whole pixels
  cv::Mat weights;    // CV_16UC1: 1/32-pixel fractions, as indices into OpenCV's weight tables
};
FixedMaps fixedMapsOf(const cv::Mat& floatMap);

// A Mat header over a world's pixels (CV_8UC4, CV_16UC4 or CV_32FC4; channels in the world's order).
cv::Mat matOf(headless::World& world);
int cvTypeOf(headless::PixelDepth depth);

// cv::remap, bilinear, transparent black outside the input.
void remapBilinear(const cv::Mat& input, cv::Mat& output, const cv::Mat& map1, const cv::Mat& map2);

}  // namespace tesselon::bench
