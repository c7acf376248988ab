// The iterators and samplers allocate nothing per row or per pixel: the heap allocations of
// one iteration (threads, bookkeeping, the log entry) do not grow with the area, and a sample
// allocates nothing at all. This binary links the counting operator new.
#include <gtest/gtest.h>

#include <atomic>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"
#include "harness/allocation_counting.h"

namespace tesselon::headless {
namespace {

// Counts the heap allocations made while the host's iterators and samplers run. Both measurements
// build the host, worlds and parameter blocks first and start the counter last, so set-up stays
// out of the total. One test runs a sampling pixel function over a small and a large area and
// requires equal totals; the other calls the samplers directly and requires zero.
struct Kernel {
  PF_ProgPtr ref = nullptr;
  PF_SampPB block{};
};

PF_Err sampleEach(void* refcon, A_long x, A_long y, PF_Pixel*, PF_Pixel* out) {
  const auto* k = static_cast<const Kernel*>(refcon);
  // Positions are 16.16 fixed point, so a step in x moves 40000 / 65536, about 0.61 of a source
  // pixel. In a 200-pixel row, columns from 105 on fall past the 64-pixel source, so samples
  // outside it are measured too.
  return callbacks::areaSample8(k->ref, x * 40000 + 1234, y * 50000, &k->block, out);
}

int64_t allocationsOfIteration(int32_t width, int32_t height, int threads, PF_Fixed radius) {
  HostContext host;
  host.iterationThreads = threads;
  World src(PixelDepth::Eight, 64, 64), dst(PixelDepth::Eight, width, height);
  Kernel kernel;
  kernel.ref = host.effectRef();
  kernel.block.src = src.record();
  kernel.block.x_radius = kernel.block.y_radius = radius;
  PF_InData in{};
  in.effect_ref = host.effectRef();
  test_support::AllocationCounting counting;
  EXPECT_EQ(callbacks::iterate8(&in, 0, height, nullptr, nullptr, &kernel, &sampleEach, dst.record()), 0);
  return counting.counts().total();
}

TEST(CallbackAllocations, IterationAllocatesTheSameForAnyArea) {
  for (int threads : {1, 4}) {
    for (PF_Fixed radius : {0, 50000}) {
      // The baseline is taken anew for each thread count and radius, so only the area differs: 320
      // pixels against 60000.
      const int64_t small = allocationsOfIteration(8, 40, threads, radius);
      EXPECT_EQ(allocationsOfIteration(200, 300, threads, radius), small) << threads << " threads, radius " << radius;
    }
  }
}

TEST(CallbackAllocations, SamplingAllocatesNothing) {
  HostContext host;
  World w8(PixelDepth::Eight, 5, 5), w16(PixelDepth::Sixteen, 5, 5), wf(PixelDepth::Float, 5, 5);
  PF_SampPB b8{}, b16{}, bf{};
  b8.src = w8.record();
  b16.src = w16.record();
  bf.src = wf.record();
  b16.x_radius = bf.y_radius = 100000;
  PF_Pixel p8;
  PF_Pixel16 p16;
  PF_PixelFloat pf;
  test_support::AllocationCounting counting;
  for (int i = 0; i < 100; ++i) {
    callbacks::areaSample8(host.effectRef(), i * 9000, i * 7000, &b8, &p8);
    callbacks::areaSample16(host.effectRef(), i * 9000, i * 7000, &b16, &p16);
    callbacks::areaSampleFloat(host.effectRef(), i * 9000, i * 7000, &bf, &pf);
    // A null reference names no host, so these calls are absent from the log, which counts 3 * 100
    // area samples.
    callbacks::nnSample8(nullptr, i * 9000, 0, &b8, &p8);
  }
  EXPECT_EQ(counting.counts().total(), 0);
  EXPECT_EQ(host.log.samplerCalls(), 300);
}

}  // namespace
}  // namespace tesselon::headless
