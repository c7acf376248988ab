// The host's sampling callbacks: which sampler each one is, and how this host's effect
// reference makes them count calls and fail on request.
#include <gtest/gtest.h>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/callbacks/samplers.h"
#include "headless_host/state/world.h"

namespace tesselon::headless {
namespace {

// One pixel in 16.16 fixed point, so kPx / 2 (32768) is half a pixel.
constexpr PF_Fixed kPx = 65536;

class SamplerCallbacks : public ::testing::Test {
 protected:
  SamplerCallbacks() {
    // Red identifies the pixel: 0, 100, 200 at 8 bits, 0, 10000, 20000 at 16 bits and 0, 1, 2 in
    // float. Alpha is full everywhere, so a smaller alpha in a sample means that it reached
    // outside the world.
    for (int32_t x = 0; x < 3; ++x) {
      w8.pixel8(x, 0) = {255, A_u_char(100 * x), 0, 0};
      w16.pixel16(x, 0) = {32768, A_u_short(10000 * x), 0, 0};
      wf.pixelFloat(x, 0) = {1.0f, float(x), 0.0f, 0.0f};
    }
  }
  // The block only points at the world's record, so the world must outlive it. Fields not set here
  // are zero.
  PF_SampPB block(World& world, PF_Fixed rx = 0, PF_Fixed ry = 0) {
    PF_SampPB p{};
    p.src = world.record();
    p.x_radius = rx;
    p.y_radius = ry;
    return p;
  }
  HostContext host;
  World w8{PixelDepth::Eight, 3, 1};
  World w16{PixelDepth::Sixteen, 3, 1};
  World wf{PixelDepth::Float, 3, 1};
};

TEST_F(SamplerCallbacks, NearestTakesThePixelContainingThePosition) {
  const PF_SampPB b8 = block(w8), b16 = block(w16), bf = block(wf);
  PF_Pixel p8{};
  PF_Pixel16 p16{};
  PF_PixelFloat pf{};
  // Pixel 1 covers [0.5, 1.5): 0.5 is in it, 1.5 is not.
  ASSERT_EQ(callbacks::nnSample8(nullptr, kPx / 2, 0, &b8, &p8), 0);
  EXPECT_EQ(p8.red, 100);
  // 3 * 65536 / 2 - 1 is 98303, the last fixed-point position before 1.5, so this is still pixel
  // 1. One step further, the float call below lands on pixel 2.
  ASSERT_EQ(callbacks::nnSample16(nullptr, 3 * kPx / 2 - 1, 0, &b16, &p16), 0);
  EXPECT_EQ(p16.red, 10000);
  ASSERT_EQ(callbacks::nnSampleFloat(nullptr, 3 * kPx / 2, 0, &bf, &pf), 0);
  EXPECT_EQ(pf.red, 2.0f);
  // -32769 is one step left of pixel 0's edge at -0.5. The position is outside the world and gives
  // zero alpha, not the nearest edge pixel.
  ASSERT_EQ(callbacks::nnSample8(nullptr, -kPx / 2 - 1, 0, &b8, &p8), 0);
  EXPECT_EQ(p8.alpha, 0);
}

TEST_F(SamplerCallbacks, SubpixelIgnoresRadiiAndAreaUsesThem) {
  const PF_SampPB wide = block(w8, kPx, kPx / 2);
  PF_Pixel sub{}, area{}, direct{};
  // The block carries radii, yet the result has to equal a direct sample with both radii zero. The
  // area sampler gets the same block and must match a direct sample with those radii.
  ASSERT_EQ(callbacks::subpixelSample8(nullptr, kPx / 4, 0, &wide, &sub), 0);
  ASSERT_EQ(sampleArea8(w8.record(), kPx / 4, 0, 0, 0, &direct), 0);
  EXPECT_EQ(sub.red, direct.red);
  ASSERT_EQ(callbacks::areaSample8(nullptr, kPx / 4, 0, &wide, &area), 0);
  ASSERT_EQ(sampleArea8(w8.record(), kPx / 4, 0, kPx, kPx / 2, &direct), 0);
  EXPECT_EQ(area.red, direct.red);
  EXPECT_EQ(area.alpha, direct.alpha);
  EXPECT_NE(area.alpha, sub.alpha);  // the box reaches outside; the bilinear sample does not
}

TEST_F(SamplerCallbacks, ThisHostsReferenceCountsPerDepth) {
  const PF_SampPB b8 = block(w8), b16 = block(w16), bf = block(wf);
  PF_Pixel p8{};
  PF_Pixel16 p16{};
  PF_PixelFloat pf{};
  // The effect reference is how a sampler finds its host, so no current-host scope is needed for
  // counting.
  const PF_ProgPtr ref = host.effectRef();
  callbacks::areaSample8(ref, 0, 0, &b8, &p8);
  callbacks::subpixelSample8(ref, 0, 0, &b8, &p8);
  callbacks::nnSample16(ref, 0, 0, &b16, &p16);
  callbacks::areaSampleFloat(ref, 0, 0, &bf, &pf);
  callbacks::subpixelSampleFloat(ref, 0, 0, &bf, &pf);
  callbacks::nnSampleFloat(ref, 0, 0, &bf, &pf);
  callbacks::areaSample8(nullptr, 0, 0, &b8, &p8);  // no host: not counted
  EXPECT_EQ(host.log.samplerCalls(PixelDepth::Eight), 2);
  EXPECT_EQ(host.log.samplerCalls(PixelDepth::Sixteen), 1);
  EXPECT_EQ(host.log.samplerCalls(PixelDepth::Float), 3);
}

TEST_F(SamplerCallbacks, FaultFromTheNthCallLeavesPixelsUntouched) {
  const PF_SampPB b8 = block(w8), b16 = block(w16), bf = block(wf);
  // The count runs over all depths together: the 8-bit and 16-bit calls are the first two, the
  // float call is the third and fails, and the 8-bit call after it fails as well.
  host.faults.failSampler(PF_Interrupt_CANCEL, 3);
  const PF_ProgPtr ref = host.effectRef();
  PF_Pixel p8{9, 9, 9, 9};
  PF_Pixel16 p16{9, 9, 9, 9};
  PF_PixelFloat pf{9, 9, 9, 9};
  EXPECT_EQ(callbacks::areaSample8(ref, kPx, 0, &b8, &p8), 0);
  EXPECT_EQ(p8.red, 100);
  // Puts the marker back, because the first call wrote 100 here; otherwise the check after the
  // failing call could not tell an untouched pixel from a rewritten one.
  p8 = {9, 9, 9, 9};
  EXPECT_EQ(callbacks::areaSample16(ref, kPx, 0, &b16, &p16), 0);
  EXPECT_EQ(callbacks::areaSampleFloat(ref, kPx, 0, &bf, &pf), PF_Interrupt_CANCEL);
  EXPECT_EQ(callbacks::nnSample8(ref, kPx, 0, &b8, &p8), PF_Interrupt_CANCEL);
  EXPECT_EQ(pf.red, 9.0f);
  EXPECT_EQ(p8.red, 9);
  // Without this host's reference nothing fails.
  EXPECT_EQ(callbacks::areaSample8(nullptr, kPx, 0, &b8, &p8), 0);
  EXPECT_EQ(p8.red, 100);
}

TEST_F(SamplerCallbacks, MissingBlockOrWorldIsRefused) {
  // A zeroed block has a null src, which is a different case from the null block passed first.
  PF_SampPB noWorld{};
  PF_Pixel p8{};
  EXPECT_EQ(callbacks::areaSample8(nullptr, 0, 0, nullptr, &p8), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::areaSample8(host.effectRef(), 0, 0, &noWorld, &p8), PF_Err_BAD_CALLBACK_PARAM);
  const PF_SampPB wrongDepth = block(w16);
  EXPECT_EQ(callbacks::subpixelSample8(nullptr, 0, 0, &wrongDepth, &p8), PF_Err_BAD_CALLBACK_PARAM);
}

// The checked samplers on this host's worlds refuse a missing world, a record this host did not
// make and a world of another depth, and leave the pixel as it was.
TEST(SamplerArguments, RefuseMissingOrForeignWorlds) {
  World w8(PixelDepth::Eight, 2, 2);
  World w16(PixelDepth::Sixteen, 2, 2);
  PF_EffectWorld foreign = *w8.record();
  foreign.reserved_long3 = 0;  // not marked by this host
  // The components run alpha, red, green, blue, so the checks at the end look for alpha 1, red 2
  // and blue 4 in the three pixels.
  PF_Pixel p8{1, 2, 3, 4};
  PF_Pixel16 p16{1, 2, 3, 4};
  PF_PixelFloat pf{1, 2, 3, 4};
  EXPECT_EQ(sampleArea8(nullptr, 0, 0, 0, 0, &p8), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea8(&foreign, 0, 0, 0, 0, &p8), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea8(w16.record(), 0, 0, 0, 0, &p8), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea16(w8.record(), 0, 0, 0, 0, &p16), PF_Err_BAD_CALLBACK_PARAM);
  // Nonzero radii here, so that the depth check is also met on the path that averages a box.
  EXPECT_EQ(sampleAreaFloat(w16.record(), 0, 0, kPx, kPx, &pf), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(sampleArea8(w8.record(), 0, 0, 0, 0, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(p8.alpha, 1);
  EXPECT_EQ(p16.red, 2);
  EXPECT_EQ(pf.blue, 4.0f);
}

}  // namespace
}  // namespace tesselon::headless
