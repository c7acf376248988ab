// The pixel services allocate nothing per run, row or pixel: a worker pool allocates when it is
// made, and then runs, iterations and samples allocate nothing at all, as a filter that renders
// frame after frame on one pool needs.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "host_pixel_services/fill_copy.h"
#include "host_pixel_services/pixel_iteration.h"
#include "host_pixel_services/row_workers.h"
#include "host_pixel_services/sampling.h"
#include "test_image.h"
#include "harness/allocation_counting.h"

namespace tesselon::pixel_services {
namespace {

using testing::TestImage;

struct Kernel {
  PixelBuffer<PF_Pixel> src;
  PF_Fixed radius = 0;
};

PF_Err sampleEach(void* refcon, A_long x, A_long y, PF_Pixel*, PF_Pixel* out) {
  const auto* k = static_cast<const Kernel*>(refcon);
  sampleArea(k->src, x * 40000 + 1234, y * 50000, k->radius, k->radius, out);
  return PF_Err_NONE;
}

TEST(PixelServiceAllocations, RunsAndIterationsOnAPoolAllocateNothing) {
  for (int threads : {1, 4}) {
    TestImage<PF_Pixel> src(64, 64), dst(200, 300);
    testing::fillPattern(src);
    std::optional<RowWorkers> pool;
    {
      test_support::AllocationCounting counting;
      pool.emplace(threads);
      // The counter counts: the pool's threads are allocated here.
      if (threads > 1) {
        EXPECT_GT(counting.counts().total(), 0);
      }
    }
    RowWorkers& workers = *pool;
    for (PF_Fixed radius : {0, 50000}) {
      Kernel kernel{src.buffer(), radius};
      std::atomic<int64_t> rows{0};
      test_support::AllocationCounting counting;
      for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(iteratePixels<PF_Pixel>(workers, threads, nullptr, dst.buffer(), nullptr, &kernel, &sampleEach), 0);
        workers.run(0, dst.height(), [&](int32_t first, int32_t end) { rows.fetch_add(end - first); });
      }
      EXPECT_EQ(counting.counts().total(), 0) << threads << " threads, radius " << radius;
      EXPECT_EQ(rows.load(), 3 * 300);
    }
  }
}

TEST(PixelServiceAllocations, SamplingFillAndCopyAllocateNothing) {
  TestImage<PF_Pixel> w8(5, 5);
  TestImage<PF_Pixel16> w16(5, 5);
  TestImage<PF_PixelFloat> wf(5, 5), wf2(5, 5);
  PF_Pixel p8;
  PF_Pixel16 p16;
  PF_PixelFloat pf;
  test_support::AllocationCounting counting;
  for (int i = 0; i < 100; ++i) {
    sampleArea(w8.buffer(), i * 9000, i * 7000, 0, 0, &p8);
    sampleArea(w16.buffer(), i * 9000, i * 7000, 100000, 0, &p16);
    sampleArea(wf.buffer(), i * 9000, i * 7000, 0, 100000, &pf);
    sampleNearest(w8.buffer(), i * 9000, 0, &p8);
    sampleBilinear(wf.buffer(), i * 9000, 0, &pf);
  }
  fill(w16.buffer(), nullptr, p16);
  copy(wf.buffer(), wf2.buffer(), nullptr, nullptr);
  EXPECT_EQ(counting.counts().total(), 0);
}

}  // namespace
}  // namespace tesselon::pixel_services
