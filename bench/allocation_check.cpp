/*
 * Counts the heap allocations of single whole-frame renders on the headless host. checkAllocations
 * first tests the counter itself, then walks depth, tile work and quality, rendering the HD and
 * UHD frames on one host per setting. Each pair of results is folded into running maxima and
 * flags.
 */
#include "bench/allocation_check.h"

#include <algorithm>

#include "harness/allocation_counting.h"
#include "bench/bench_frames.h"
#include "bench/plugin_session.h"

namespace tesselon::bench {
namespace {

using test_support::AllocationCounting;
using test_support::AllocationCounts;

using headless::PixelDepth;

struct RenderCount {
  bool rendered = false;
  AllocationCounts counts;
};

// The second of two renders: the first may fill the host's lazily built tables.
RenderCount countOneRender(headless::HeadlessHost& host, PixelDepth depth, FrameSize size,
                           const headless::RenderSettings& settings) {
  headless::World& input = sharedNoiseFrame(depth, size);
  headless::World output(depth, size.width, size.height);
  RenderCount result;
  // A failed warm-up leaves rendered false and the counts at 0; the caller's flag then turns false
  // too, so those zeros do not pass for a measurement.
  if (host.smartRender(input, output, settings) != PF_Err_NONE) return result;
  host.log().clear();
  {
    AllocationCounting counting;
    result.rendered = host.smartRender(input, output, settings) == PF_Err_NONE;
    result.counts = counting.counts();
  }
  host.log().clear();
  return result;
}

// Proves that this program's operator new is the one that counts: otherwise every count is 0.
bool counterIsArmed() {
  AllocationCounting counting;
  // The volatile pointer keeps the compiler from removing the new and delete pair.
  int* volatile probe = new int(1);
  delete probe;
  return counting.counts().plugin == 1;
}

}  // namespace

AllocationCheck checkAllocations(int threads) {
  AllocationCheck check;
  check.counterArmed = counterIsArmed();
  // An unarmed counter makes rendered false even if every render succeeds.
  check.rendered = check.counterArmed;
  for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
    for (const TileWork work : {TileWork::Plain, TileWork::CutOverlap}) {
      for (const bool highQuality : {false, true}) {
        const auto host = hostWithSetting(work);
        const headless::RenderSettings settings = renderSettingsOf(highQuality, threads);
        const RenderCount hd = countOneRender(*host, depth, kHd, settings);
        const RenderCount uhd = countOneRender(*host, depth, kUhd, settings);
        check.rendered = check.rendered && hd.rendered && uhd.rendered;
        check.pluginPerRender = std::max({check.pluginPerRender, hd.counts.plugin, uhd.counts.plugin});
        check.hostPerRenderHd = std::max(check.hostPerRenderHd, hd.counts.host);
        check.hostPerRenderUhd = std::max(check.hostPerRenderUhd, uhd.counts.host);
        // Compared within one setting, because the maxima can hide growth: with 5 then 7 in one
        // setting and 9 then 9 in another, both maxima are 9.
        check.hostGrowsWithFrame = check.hostGrowsWithFrame || uhd.counts.host > hd.counts.host;
      }
    }
  }
  return check;
}

}  // namespace tesselon::bench
