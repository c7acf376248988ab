/*
 * Renders one HD noise frame through the plug-in and through OpenCV's remapping with the same
 * plain mapping, then finds the largest channel difference. The plug-in's colours are multiplied
 * by alpha first, so that both images are compared in premultiplied form. The tolerance is
 * returned beside the result and is not applied here.
 */
#include "bench/output_comparison.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

#include "bench/bench_frames.h"
#include "bench/plugin_session.h"
#include "bench/remap_maps.h"

namespace tesselon::bench {
namespace {

using headless::PixelDepth;

double fullOf(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::Eight:
      return 255.0;
    case PixelDepth::Sixteen:
      return 32768.0;
    case PixelDepth::Float:
      return 1.0;
  }
  return 1.0;
}

// Channel c (0 = alpha) of pixel x of a row, as a double.
double channelOf(const cv::Mat& image, int y, int x, int c) {
  switch (image.depth()) {
    case CV_8U:
      return image.ptr<cv::Vec4b>(y)[x][c];
    case CV_16U:
      return image.ptr<cv::Vec4w>(y)[x][c];
    default:
      return image.ptr<cv::Vec4f>(y)[x][c];
  }
}

}  // namespace

OutputDifference largestDifference(PixelDepth depth, int threads) {
  OutputDifference difference;
  headless::World& input = sharedNoiseFrame(depth, kHd);
  headless::World ours(depth, kHd.width, kHd.height);
  const auto host = hostWithSetting(TileWork::Plain);
  // On failure the caller gets rendered as false and the other fields at their defaults.
  if (host->smartRender(input, ours, renderSettingsOf(false, threads)) != PF_Err_NONE) return difference;
  difference.rendered = true;

  cv::Mat floatMap(kHd.height, kHd.width, CV_32FC2);
  buildFloatMap(plainMappingOf(input), floatMap);
  cv::Mat theirs(kHd.height, kHd.width, cvTypeOf(depth));
  // The last map is empty because the two-channel float map already holds x and y together.
  remapBilinear(matOf(input), theirs, floatMap, cv::Mat());

  const cv::Mat oursMat = matOf(ours);
  const double full = fullOf(depth);
  for (int y = 0; y < kHd.height; ++y) {
    for (int x = 0; x < kHd.width; ++x) {
      const double alpha = channelOf(oursMat, y, x, 0);
      difference.largest = std::max(difference.largest, std::abs(alpha - channelOf(theirs, y, x, 0)));
      for (int c = 1; c < 4; ++c) {
        // An 8-bit colour of 200 at alpha 128 becomes 200 * 128 / 255, about 100.4. It stays
        // unrounded, so no rounding error is added here.
        const double premultiplied = channelOf(oursMat, y, x, c) * alpha / full;
        difference.largest = std::max(difference.largest, std::abs(premultiplied - channelOf(theirs, y, x, c)));
      }
    }
  }
  difference.largestOfFull = difference.largest / full;
  // In channel units this gives about 9.97 for 8 bits, 1026 for 16 bits and 0.03126 for float.
  difference.bound = full / 32.0 + (depth == PixelDepth::Float ? 1e-5 : 2.0);
  return difference;
}

}  // namespace tesselon::bench
