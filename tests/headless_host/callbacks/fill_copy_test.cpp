// The host's fill and copy around pixel_services' fill and copy: colours reach every depth
// scaled to its full, and faults, refusals and the log behave.
#include <gtest/gtest.h>

#include <cstring>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"

namespace tesselon::headless {
namespace {

// Drives the host's fill and copy callbacks on small worlds and checks the pixels, the returned
// errors and the call log. Tests of refused calls first mark the destination's pixels with a known
// byte, make the call, then look for the marker again to prove that nothing was written. Faults
// are set on the host and stay in force until reset, so a test resets them before it checks a
// refusal that has another cause.
template <class Pixel>
bool samePixel(const Pixel& a, const Pixel& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Fills every byte of every pixel with a marker, so that untouched pixels show.
void mark(World& world) {
  for (int32_t y = 0; y < world.height(); ++y) {
    // Only the pixel bytes of a row are set, its width times the bytes per pixel; any padding
    // after them is left alone.
    std::memset(world.row(y), 0x3C, size_t(world.width()) * bytesPerPixel(world.depth()));
  }
}

bool isMarked(const World& world, int32_t x, int32_t y) {
  const size_t n = bytesPerPixel(world.depth());
  const std::byte* p = world.row(y) + size_t(x) * n;
  // Every byte of the pixel must still hold the marker, so even a write to a single channel shows.
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != std::byte{0x3C}) return false;
  }
  return true;
}

// The host's fill and copy log each call with its arguments; which pixels they write is
// pixel_services' fill and copy's (tested there).
TEST(FillCopyLog, EachCallIsLoggedWithItsArguments) {
  HostContext host;
  World src(PixelDepth::Sixteen, 5, 4, WorldOptions{4, 10, 0, std::nullopt});
  World dst(PixelDepth::Sixteen, 6, 5, WorldOptions{8, 0, -3, std::nullopt});
  const PF_Rect rect{1, 1, 3, 3};
  ASSERT_EQ(callbacks::fill(host.effectRef(), nullptr, &rect, dst.record()), 0);
  ASSERT_EQ(callbacks::fill(host.effectRef(), nullptr, nullptr, dst.record()), 0);
  // This reaches to 8 and 6 although the source is only 5 by 4. The log must hold the rectangle as
  // it was passed, not a clipped one.
  PF_Rect srcRect{2, 1, 8, 6};
  ASSERT_EQ(callbacks::copy(host.effectRef(), src.record(), dst.record(), &srcRect, nullptr), 0);
  EXPECT_TRUE(dst.paddingUntouched());
  const auto fills = host.log.callsTo("fill");
  // Checked with an assertion that stops the test, as both entries are indexed below.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_TRUE(fills[0].isNull("color"));
  EXPECT_EQ(fills[0].rect("dst_rect"), Rect::from(rect));
  EXPECT_TRUE(fills[1].isNull("dst_rect"));
  EXPECT_EQ(fills[1].address("world"), dst.record());
  const auto copies = host.log.callsTo("copy");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].address("src"), src.record());
  EXPECT_EQ(copies[0].address("dst"), dst.record());
  EXPECT_EQ(copies[0].rect("src_rect"), Rect::from(srcRect));
  EXPECT_TRUE(copies[0].isNull("dst_rect"));
  EXPECT_EQ(copies[0].result, 0);
}

TEST(FillColour, ReachesEveryDepthScaledToItsFull) {
  HostContext host;
  World w8(PixelDepth::Eight, 2, 2), w16(PixelDepth::Sixteen, 2, 2), wf(PixelDepth::Float, 2, 2);
  // The channels are in the order alpha, red, green, blue.
  const PF_Pixel colour{255, 0, 51, 128};
  for (World* w : {&w8, &w16, &wf}) ASSERT_EQ(callbacks::fill(host.effectRef(), &colour, nullptr, w->record()), 0);
  EXPECT_TRUE(samePixel(w8.pixel8(1, 1), colour));
  // Full is 32768 at 16 bits, so 51 becomes 51 * 32768 / 255 = 6553.6, rounded to 6554, and 128
  // becomes 16448.25, rounded to 16448.
  EXPECT_TRUE(samePixel(w16.pixel16(1, 1), PF_Pixel16{32768, 0, 6554, 16448}));
  EXPECT_FLOAT_EQ(wf.pixelFloat(0, 1).alpha, 1.0f);
  EXPECT_FLOAT_EQ(wf.pixelFloat(0, 1).green, 0.2f);

  const PF_Pixel16 deep{32768, 16384, 0, 32768};
  for (World* w : {&w8, &w16, &wf}) ASSERT_EQ(callbacks::fill16(host.effectRef(), &deep, nullptr, w->record()), 0);
  // Going down, 16384 * 255 / 32768 = 127.5, which rounds up to 128.
  EXPECT_TRUE(samePixel(w8.pixel8(0, 0), PF_Pixel{255, 128, 0, 255}));
  EXPECT_TRUE(samePixel(w16.pixel16(0, 0), deep));
  EXPECT_FLOAT_EQ(wf.pixelFloat(1, 0).red, 0.5f);
  EXPECT_EQ(host.log.count("fill16"), 3u);
}

TEST(FillFaults, InjectedErrorWritesNothingAndForeignWorldsAreRefused) {
  HostContext host;
  World world(PixelDepth::Eight, 3, 3);
  mark(world);
  // One fault covers both fill and fill16.
  host.faults.failFill(PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(callbacks::fill(host.effectRef(), nullptr, nullptr, world.record()), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(callbacks::fill16(host.effectRef(), nullptr, nullptr, world.record()), PF_Err_OUT_OF_MEMORY);
  EXPECT_TRUE(isMarked(world, 1, 1));
  EXPECT_EQ(host.log.callsTo("fill").at(0).result, PF_Err_OUT_OF_MEMORY);
  PF_EffectWorld foreign = *world.record();
  // The copied record still points at the world's pixels, but without this field's value the host
  // no longer takes it for one of its own. The marker check at the end therefore also proves that
  // nothing was written through the copy.
  foreign.reserved_long3 = 0;
  // Without the reset the injected error would hide the refusals tested next.
  host.faults.reset();
  EXPECT_EQ(callbacks::fill(host.effectRef(), nullptr, nullptr, &foreign), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::fill(nullptr, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(isMarked(world, 1, 1));
}

TEST(CopyFaults, InjectedErrorAndMismatchedDepthsWriteNothing) {
  HostContext host;
  World src(PixelDepth::Sixteen, 3, 3), dst(PixelDepth::Sixteen, 3, 3), dst8(PixelDepth::Eight, 3, 3);
  mark(dst);
  mark(dst8);
  host.faults.failCopy(PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(callbacks::copy(host.effectRef(), src.record(), dst.record(), nullptr, nullptr), PF_Err_OUT_OF_MEMORY);
  host.faults.reset();
  // Both worlds are valid here, and only their depths differ: copy does not convert 16-bit pixels
  // to 8-bit.
  EXPECT_EQ(callbacks::copy(host.effectRef(), src.record(), dst8.record(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::copy(host.effectRef(), nullptr, dst.record(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(isMarked(dst, 2, 2));
  EXPECT_TRUE(isMarked(dst8, 0, 0));
  // The faulted call and both refused ones are logged, since each came with a valid host
  // reference.
  EXPECT_EQ(host.log.count("copy"), 3u);
}

}  // namespace
}  // namespace tesselon::headless
