// Many smart renders at once (and some render commands among them), each on its own
// HeadlessHost and worlds, give exactly the pixels of the same renders done one after another: nothing the plug-in keeps is shared
// between effect instances or renders.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "tests/concurrency/concurrent_render_support.h"

namespace tesselon::test {
namespace {

using headless::PixelDepth;

constexpr int kSmartRenders = 32;
constexpr int kRenders = kSmartRenders + 8;  // and eight render commands among them
constexpr int kThreads = 16;

// Mixed depths, parameter sets (copy, clear, plain and cut tiles, mirrors, rotations) and
// render settings (downsampling, wide pixels, partial requests, split iteration, draft quality).
std::vector<RenderJob> mixedJobs() {
  const EffectValues tileSets[] = {
      {100, 100, 10, 0, true},   {100, 100, 10, 30, true},  {50, 150, 10, 0, false}, {-100, 100, 20, 45, true},
      {200, 200, 25, 0, true},   {0, 100, 10, 0, true},     {70, 70, 1, -90, false}, {300, 80, 50, 200, true},
  };
  const PixelDepth depths[] = {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float};
  std::vector<RenderJob> jobs;
  for (int i = 0; i < kRenders; ++i) {
    RenderJob job;
    job.depth = depths[i % 3];
    job.tiles = tileSets[i % 8];
    job.width = 40 + (i % 5) * 9;
    job.height = 30 + (i % 4) * 7;
    headless::RenderSettings& s = job.settings;
    if (i % 4 == 1) s.downsampleX = s.downsampleY = PF_RationalScale{1, 2};
    if (i % 6 == 2) s.pixelAspect = PF_RationalScale{2, 1};
    if (i % 5 == 3) s.request = headless::Rect{5, 3, job.width - 7, job.height - 2};
    if (i % 7 == 4) s.quality = PF_Quality_LO;
    s.iterationThreads = 1 + i % 3;
    job.legacyRender = i >= kSmartRenders;
    s.currentTime = i;
    jobs.push_back(job);
  }
  return jobs;
}

std::vector<RenderOutcome> renderOneAfterAnother(const std::vector<RenderJob>& jobs) {
  std::vector<RenderOutcome> outcomes;
  for (const RenderJob& job : jobs) outcomes.push_back(renderAlone(job));
  return outcomes;
}

// Every thread waits for all others before it takes its first job, so that the renders overlap.
std::vector<RenderOutcome> renderAtOnce(const std::vector<RenderJob>& jobs) {
  std::vector<RenderOutcome> outcomes(jobs.size());
  std::atomic<size_t> next{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (size_t i = next++; i < jobs.size(); i = next++) outcomes[i] = renderAlone(jobs[i]);
    });
  for (std::thread& thread : threads) thread.join();
  return outcomes;
}

TEST(ParallelSmartRenders, ThirtyTwoSmartRendersOnSixteenThreadsMatchTheSameRendersInTurn) {
  const std::vector<RenderJob> jobs = mixedJobs();
  pluginEntryPoint();  // loaded before the threads start
  const std::vector<RenderOutcome> expected = renderOneAfterAnother(jobs);
  for (int round = 0; round < 2; ++round) {
    const std::vector<RenderOutcome> actual = renderAtOnce(jobs);
    for (size_t i = 0; i < jobs.size(); ++i) {
      SCOPED_TRACE(describe(jobs[i]));
      ASSERT_EQ(expected[i].error, PF_Err_NONE);
      EXPECT_EQ(actual[i].error, PF_Err_NONE);
      EXPECT_GT(expected[i].output.width() * expected[i].output.height(), 0);
      if (jobs[i].tiles.horizontalScalePct != 0) {
        EXPECT_FALSE(allTransparentBlack(expected[i].output));
      }
      EXPECT_EQ(actual[i].output.record()->origin_x, expected[i].output.record()->origin_x);
      EXPECT_EQ(actual[i].output.record()->origin_y, expected[i].output.record()->origin_y);
      EXPECT_TRUE(actual[i].output.samePixels(expected[i].output)) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tesselon::test
