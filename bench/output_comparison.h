#pragma once
// Checks that the plug-in and cv::remap did the same work: the largest difference between the
// plug-in's Cut-Tiles-off low-quality frame and OpenCV's remap of the same mapping.
#include "headless_host/state/pixel_format.h"

namespace tesselon::bench {

struct OutputDifference {
  double largest = 0;        // in the depth's own units (levels of 255, of 32768, or float)
  double largestOfFull = 0;  // the same as a fraction of full
  double bound = 0;          // what OpenCV's rounding of positions to 1/32 pixel can explain
  bool rendered = false;     // the plug-in rendered without error
};

// Compared as premultiplied colour and alpha: the host's samplers keep colours straight where
// a sample reaches past the frame's edge, OpenCV's constant border darkens them; premultiplied,
// both are the weighted sum of the pixels inside.
// OpenCV rounds each fraction to 1/32 pixel, an error of at most 1/64 per axis; a bilinear value
// changes by at most full x (|dx| + |dy|) for that, so agreement means a difference within full/32
// plus two levels of rounding (ours and OpenCV's). A mapping off by a pixel shows up to full.
OutputDifference largestDifference(headless::PixelDepth depth, int threads);

}  // namespace tesselon::bench
