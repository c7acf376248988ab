#pragma once
// Heap allocations during whole-frame renders: those the plug-in makes itself (there must be
// none), and those the headless host makes, which must not grow with the number of rows or
// pixels (compared between a 1920 x 1080 and a 3840 x 2160 render of the same setting).
#include <cstdint>

namespace tesselon::bench {

struct AllocationCheck {
  bool rendered = false;              // every render succeeded
  bool counterArmed = false;          // an allocation outside host code was counted as the plug-in's
  int64_t pluginPerRender = 0;        // the most over every depth, setting and quality
  int64_t hostPerRenderHd = 0;        // the most at 1920 x 1080
  int64_t hostPerRenderUhd = 0;       // the most at 3840 x 2160
  bool hostGrowsWithFrame = false;    // some setting allocated more in host code at the larger frame
};

AllocationCheck checkAllocations(int threads);

}  // namespace tesselon::bench
