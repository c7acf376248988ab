// One render whose pixel iteration the host splits over many worker threads gives the
// output of the same render on one thread, at every depth, for both kernels, also when there
// are more threads than rows.
#include <gtest/gtest.h>

#include <vector>

#include "tests/concurrency/concurrent_render_support.h"

namespace tesselon::test {
namespace {

using headless::PixelDepth;

// The name becomes the suffix of the test's name, so it must be unique in the suite and use only
// characters GoogleTest accepts there.
struct IterationCase {
  const char* name;
  PixelDepth depth;
  EffectValues tiles;
  int32_t width, height;
};

class IterationThreads : public ::testing::TestWithParam<IterationCase> {};

TEST_P(IterationThreads, ManyThreadsGiveTheOutputOfOne) {
  RenderJob job;
  job.depth = GetParam().depth;
  job.tiles = GetParam().tiles;
  job.width = GetParam().width;
  job.height = GetParam().height;
  // The thread count is the one field that changes between the renders compared below.
  job.settings.iterationThreads = 1;
  const RenderOutcome single = renderAlone(job);
  ASSERT_EQ(single.error, PF_Err_NONE) << describe(job);
  // A render that wrote nothing would match itself at every thread count, so an empty reference
  // would prove nothing.
  ASSERT_FALSE(allTransparentBlack(single.output)) << describe(job);
  // An input of 61 rows leaves a remainder with each of these counts, for example 5 with 8
  // threads. With the 5-row input, the counts 8, 16 and 33 exceed the rows.
  for (const int threads : {2, 3, 8, 16, 33}) {
    job.settings.iterationThreads = threads;
    const RenderOutcome split = renderAlone(job);
    // The text includes the current thread count, so a failure shows which split differs; the
    // EXPECT checks let the remaining counts run.
    SCOPED_TRACE(describe(job));
    EXPECT_EQ(split.error, PF_Err_NONE);
    EXPECT_TRUE(split.output.samePixels(single.output));
  }
}

const EffectValues kCutRotated{80, 120, 15, 33, true};
// The negative horizontal scale mirrors the tiles.
const EffectValues kPlainMirrored{-150, 60, 20, 0, false};

INSTANTIATE_TEST_SUITE_P(DepthsAndKernels, IterationThreads,
                         ::testing::Values(IterationCase{"Cut8", PixelDepth::Eight, kCutRotated, 97, 61},
                                           IterationCase{"Cut16", PixelDepth::Sixteen, kCutRotated, 97, 61},
                                           IterationCase{"CutFloat", PixelDepth::Float, kCutRotated, 97, 61},
                                           IterationCase{"Plain8", PixelDepth::Eight, kPlainMirrored, 97, 61},
                                           IterationCase{"PlainFloat", PixelDepth::Float, kPlainMirrored, 97, 61},
                                           IterationCase{"Cut16FewerRowsThanThreads", PixelDepth::Sixteen,
                                                         kCutRotated, 120, 5}),
                         [](const ::testing::TestParamInfo<IterationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tesselon::test
