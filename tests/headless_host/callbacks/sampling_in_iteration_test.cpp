// Samplers called from the host's iteration threads, as the plug-in's kernels call them: the
// per-depth counts and the sampler fault hold whatever the number of threads.
#include <gtest/gtest.h>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/callbacks/samplers.h"
#include "headless_host/state/world.h"

namespace tesselon::headless {
namespace {

struct Kernel {
  PF_ProgPtr ref = nullptr;
  PF_SampPB block{};
};

// Samples the source a third of a pixel right of and below the destination pixel.
PF_Err sampleShifted(void* refcon, A_long x, A_long y, PF_Pixel16*, PF_Pixel16* out) {
  const auto* k = static_cast<const Kernel*>(refcon);
  return callbacks::areaSample16(k->ref, x * 65536 + 21845, y * 65536 + 21845, &k->block, out);
}

class SamplingInIteration : public ::testing::TestWithParam<int> {
 protected:
  SamplingInIteration() {
    for (int32_t y = 0; y < src.height(); ++y) {
      for (int32_t x = 0; x < src.width(); ++x) {
        src.pixel16(x, y) = {A_u_short((x * 977 + y * 31) % 32769), A_u_short(x * 500), A_u_short(y * 900), 7};
      }
    }
    kernel.ref = host.effectRef();
    kernel.block.src = src.record();
    in.effect_ref = host.effectRef();
    host.iterationThreads = GetParam();
  }
  PF_Err iterate(World& dst) {
    return callbacks::iterate16(&in, 0, dst.height(), nullptr, nullptr, &kernel, &sampleShifted, dst.record());
  }
  HostContext host;
  World src{PixelDepth::Sixteen, 40, 30};
  Kernel kernel;
  PF_InData in{};
};

TEST_P(SamplingInIteration, CountsEveryCallAndMatchesDirectSampling) {
  World dst(PixelDepth::Sixteen, 40, 30);
  ASSERT_EQ(iterate(dst), 0);
  EXPECT_EQ(host.log.samplerCalls(PixelDepth::Sixteen), 40 * 30);
  EXPECT_EQ(host.log.samplerCalls(PixelDepth::Eight), 0);
  for (int32_t y = 0; y < 30; y += 7) {
    for (int32_t x = 0; x < 40; x += 3) {
      PF_Pixel16 want{};
      ASSERT_EQ(sampleArea16(src.record(), x * 65536 + 21845, y * 65536 + 21845, 0, 0, &want), 0);
      EXPECT_EQ(dst.pixel16(x, y).alpha, want.alpha);
      EXPECT_EQ(dst.pixel16(x, y).red, want.red);
    }
  }
  // A second iteration adds to the counts.
  ASSERT_EQ(iterate(dst), 0);
  EXPECT_EQ(host.log.samplerCalls(), 2 * 40 * 30);
}

TEST_P(SamplingInIteration, SamplerFaultStopsTheIterationWithItsError) {
  World dst(PixelDepth::Sixteen, 40, 30);
  host.faults.failSampler(PF_Interrupt_CANCEL, 500);
  EXPECT_EQ(iterate(dst), PF_Interrupt_CANCEL);
  host.faults.reset();
  EXPECT_EQ(iterate(dst), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, SamplingInIteration, ::testing::Values(1, 4, 13));

}  // namespace
}  // namespace tesselon::headless
