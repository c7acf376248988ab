/*
 * Derives OpenCV remap maps from the engine's own plain tile mapping and wraps the calls that use
 * them. A render plan yields the mapping record, the kernel runs over it with a position-recording
 * sampler to fill a float map, and that map can then be converted to fixed point.
 */
#include "bench/remap_maps.h"

#include <cassert>

#include <opencv2/imgproc.hpp>

#include "bench/bench_frames.h"
#include "engine/tile_kernels.h"

namespace tesselon::bench {
namespace {

// The kernel's "pixel" is the map entry; the position replaces the sample.
int32_t recordPosition(void* /*effectRef*/, int32_t x, int32_t y, const SampleParams* /*block*/, void* entry) {
  // Positions arrive as 16.16 fixed point, so 163840 becomes 2.5 pixels.
  auto* position = static_cast<cv::Vec2f*>(entry);
  (*position)[0] = static_cast<float>(static_cast<double>(x) / 65536.0);
  (*position)[1] = static_cast<float>(static_cast<double>(y) / 65536.0);
  return 0;
}

}  // namespace

TileMapRecord plainMappingOf(const headless::World& input) {
  const TileRenderPlan plan = planTileRender(renderInputsOf(TileWork::Plain, input, false), standardMathFunctions());
  // buildFloatMap calls plainTileKernel directly, so a plan for another kernel or mode would not
  // fit it.
  assert(plan.mode == TileRenderMode::MapTiles && plan.kernel == TileKernel::Plain);
  return plan.record;
}

void buildFloatMap(const TileMapRecord& plainRecord, cv::Mat& map) {
  assert(map.type() == CV_32FC2);
  // Works on a copy, so the caller's record keeps its own sampler.
  TileMapRecord record = plainRecord;
  record.sampleFn = &recordPosition;
  cv::parallel_for_(cv::Range(0, map.rows), [&](const cv::Range& rows) {
    for (int y = rows.start; y < rows.end; ++y) {
      auto* row = map.ptr<cv::Vec2f>(y);
      for (int x = 0; x < map.cols; ++x) plainTileKernel(&record, x, y, nullptr, &row[x]);
    }
  });
}

FixedMaps fixedMapsOf(const cv::Mat& floatMap) {
  FixedMaps maps;
  cv::convertMaps(floatMap, cv::noArray(), maps.positions, maps.weights, CV_16SC2);
  return maps;
}

int cvTypeOf(headless::PixelDepth depth) {
  switch (depth) {
    case headless::PixelDepth::Eight:
      return CV_8UC4;
    case headless::PixelDepth::Sixteen:
      return CV_16UC4;
    case headless::PixelDepth::Float:
      return CV_32FC4;
  }
  return -1;
}

// Wraps the world's memory without copying, so the world must outlive the Mat.
cv::Mat matOf(headless::World& world) {
  return cv::Mat(world.height(), world.width(), cvTypeOf(world.depth()), world.row(0),
                 static_cast<size_t>(world.rowBytes()));
}

void remapBilinear(const cv::Mat& input, cv::Mat& output, const cv::Mat& map1, const cv::Mat& map2) {
  cv::remap(input, output, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
}

}  // namespace tesselon::bench
