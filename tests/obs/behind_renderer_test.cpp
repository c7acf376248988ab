// Frames rendered one behind on a thread of their own: what each exchange gives back, and that a
// frame given back is always a finished render (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "obs/behind_renderer.h"

namespace tesselon::obs {
namespace {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 16;
constexpr size_t kBytes = kWidth * kHeight * 4;

// Every byte of a frame one value; the render adds 1 to each byte, slowly, so that a frame half
// rendered would hold two values.
std::vector<uint8_t> frameOf(uint8_t value) { return std::vector<uint8_t>(kBytes, value); }

void slowRender(const FrameKey& key, uint8_t* pixels) {
  for (size_t i = 0; i < key.bytes; ++i) {
    pixels[i] = static_cast<uint8_t>(pixels[i] + 1);
    if (i % 1024 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

bool uniform(const std::vector<uint8_t>& frame) {
  for (uint8_t byte : frame) {
    if (byte != frame[0]) return false;
  }
  return true;
}

TEST(ObsBehindRenderer, GivesBackTheSeedThenFinishedRendersOfEarlierFrames) {
  BehindRenderer behind(slowRender);
  std::vector<uint8_t> frame = frameOf(10);
  EXPECT_FALSE(behind.exchange(packedFrameKey(kWidth, kHeight, 0), frame.data()));  // nothing finished yet
  EXPECT_EQ(frame, frameOf(10));
  behind.drain();

  const std::vector<uint8_t> seed = frameOf(99);
  behind.seed(packedFrameKey(kWidth, kHeight, 0), seed.data());
  frame = frameOf(20);
  ASSERT_TRUE(behind.exchange(packedFrameKey(kWidth, kHeight, 0), frame.data()));
  EXPECT_EQ(frame, seed);  // the worker is still on 20
  frame = frameOf(30);     // handed over only if the worker is free: it is not
  ASSERT_TRUE(behind.exchange(packedFrameKey(kWidth, kHeight, 0), frame.data()));
  EXPECT_TRUE(frame == seed || frame == frameOf(21));

  // Another size or kind is never given a frame it was not rendered for.
  std::vector<uint8_t> other(kBytes * 2, 5);
  EXPECT_FALSE(behind.exchange(packedFrameKey(kWidth * 2, kHeight, 0), other.data()));
  EXPECT_EQ(other, std::vector<uint8_t>(kBytes * 2, 5));
  behind.drain();
  frame = frameOf(40);
  EXPECT_FALSE(behind.exchange(packedFrameKey(kWidth, kHeight, 1), frame.data()));  // drained: nothing finished
}

TEST(ObsBehindRenderer, FramesGivenBackAreWholeAndNeverGoBack) {
  BehindRenderer behind(slowRender);
  const std::vector<uint8_t> seed = frameOf(0);
  behind.seed(packedFrameKey(kWidth, kHeight, 0), seed.data());
  int last = 0;
  for (int i = 1; i < 120; ++i) {
    std::vector<uint8_t> frame = frameOf(static_cast<uint8_t>(2 * i));  // renders to 2i + 1
    ASSERT_TRUE(behind.exchange(packedFrameKey(kWidth, kHeight, 0), frame.data()));
    ASSERT_TRUE(uniform(frame)) << "a frame half rendered at " << i;
    const int shown = frame[0];
    EXPECT_TRUE(shown == 0 || shown % 2 == 1) << shown;
    EXPECT_GE(shown, last);
    last = shown;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  EXPECT_GT(last, 0) << "no render was ever given back";
}

}  // namespace
}  // namespace tesselon::obs
