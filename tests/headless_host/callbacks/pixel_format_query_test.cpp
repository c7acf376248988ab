// The world suite's pixel-format query: the world's own code, refusals, and the test controls
// reached through the thread's current host.
#include <gtest/gtest.h>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"

namespace tesselon::headless {
namespace {

// The copy holds the same bytes at another address, so the query has to know a world by what its
// record contains, not by where it lies. Resetting code before the second call keeps the first
// answer from passing for it.
TEST(PixelFormatQuery, AnswersEachDepthAlsoForACopyOfTheRecord) {
  for (PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
    World world(depth, 2, 2);
    PF_EffectWorld copyOfRecord = *world.record();
    PF_PixelFormat code = PF_PixelFormat_INVALID;
    EXPECT_EQ(callbacks::getPixelFormat(world.record(), &code), 0);
    EXPECT_EQ(code, pixelFormatOf(depth));
    code = PF_PixelFormat_INVALID;
    EXPECT_EQ(callbacks::getPixelFormat(&copyOfRecord, &code), 0);
    EXPECT_EQ(code, pixelFormatOf(depth));
  }
}

TEST(PixelFormatQuery, ForeignOrMissingWorldIsRefusedAndLeavesTheCode) {
  HostContext host;
  // getPixelFormat takes no host argument, so its calls reach host.log only while this scope makes
  // the host current.
  CurrentHostScope current(&host);
  World world(PixelDepth::Sixteen, 2, 2);
  PF_EffectWorld foreign = *world.record();
  // With this mark zeroed, a record otherwise equal to a real one counts as foreign.
  foreign.reserved_long3 = 0;
  PF_PixelFormat code = 0x62616466;
  EXPECT_EQ(callbacks::getPixelFormat(&foreign, &code), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::getPixelFormat(nullptr, &code), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::getPixelFormat(world.record(), nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(code, 0x62616466);
  const auto calls = host.log.callsTo("PF_GetPixelFormat");
  // Refused calls are logged too, with their arguments and result.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].address("world"), &foreign);
  EXPECT_EQ(calls[0].result, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(calls[1].isNull("world"));
}

TEST(PixelFormatQuery, CurrentHostsControlsOverrideTheAnswer) {
  HostContext host;
  World world(PixelDepth::Float, 2, 2);
  PF_PixelFormat code = PF_PixelFormat_INVALID;
  {
    CurrentHostScope current(&host);
    // Both answers are forced: error 77, and ARGB64 for a float world whose own code is ARGB128.
    host.faults.forcePixelFormat(PF_PixelFormat_ARGB64, 77);
    EXPECT_EQ(callbacks::getPixelFormat(world.record(), &code), 77);
    EXPECT_EQ(code, PF_PixelFormat_ARGB64);
    // The forced error 77 no longer applies after this; the call succeeds and code keeps 1234.
    host.faults.leavePixelFormatUnwritten();
    code = 1234;
    EXPECT_EQ(callbacks::getPixelFormat(world.record(), &code), 0);
    EXPECT_EQ(code, 1234);
  }
  // Outside the host's scope its controls do not apply.
  EXPECT_EQ(callbacks::getPixelFormat(world.record(), &code), 0);
  EXPECT_EQ(code, PF_PixelFormat_ARGB128);
  // Three queries were made, but the last ran outside the scope and is not counted.
  EXPECT_EQ(host.log.count("PF_GetPixelFormat"), 2u);
}

}  // namespace
}  // namespace tesselon::headless
