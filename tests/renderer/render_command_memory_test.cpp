// tesselon-render's memory: the same over any number of frames (a pipe has no end), and a raw
// frame's memory taken as its bytes arrive, so that a huge layout on a short input ends with a
// message instead of the kernel's kill.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSELON_UNDER_SANITIZER 1
#endif

namespace tesselon::testing {
namespace {

ProgramResult renderTinyFrames(const ScratchFolder& folder, int frames) {
  const std::string input = (folder / ("frames-" + std::to_string(frames) + ".raw")).string();
  std::vector<uint8_t> bytes(std::size_t(frames) * 2 * 2 * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37);
  writeBytes(input, bytes);
  ChildSetup setup;
  setup.input = input;
  return runProgram(kRendererPath, {"-", "-o", "-", "--raw", "2x2", "--rotation", "0:0,100:90"}, setup);
}

// Ten times the frames take the same memory: before, every frame added the host's record of
// its callbacks (about 6.7 KB), 60 MB over these frames.
TEST(RenderCommandMemory, StaysTheSameOverAnyNumberOfFrames) {
#ifdef TESSELON_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizer keeps freed memory in quarantine, which the peak would count";
#endif
  ScratchFolder folder;
  const ProgramResult few = renderTinyFrames(folder, 1000);
  const ProgramResult many = renderTinyFrames(folder, 10000);
  ASSERT_EQ(few.exitCode, 0) << few.err;
  ASSERT_EQ(many.exitCode, 0) << many.err;
  ASSERT_EQ(many.out.size(), std::size_t(10000) * 16);
  EXPECT_LT(many.peakResidentKilobytes - few.peakResidentKilobytes, 8 * 1024)
      << few.peakResidentKilobytes << " KB for 1000 frames, " << many.peakResidentKilobytes << " KB for 10000";
}

// 65535 x 65535 at 8 bits is 17 GB a frame; the input holds 1000 bytes. Under an address-space
// limit of 4 GB, memory taken up front would fail (or, without a limit, be killed by the kernel).
TEST(RenderCommandMemory, AHugeRawFrameTakesMemoryOnlyAsItsBytesArrive) {
  ScratchFolder folder;
  writeBytes(folder / "short.raw", std::vector<uint8_t>(1000, 7));
  ChildSetup setup;
  setup.input = (folder / "short.raw").string();
#ifndef TESSELON_UNDER_SANITIZER
  setup.memoryLimit = uint64_t(4) << 30;  // the sanitizer's shadow memory needs more address space
#endif
  const ProgramResult result =
      runProgram(kRendererPath, {"-", "-o", "-", "--raw", "65535x65535", "--max-pixels", "5000000000"}, setup);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("standard input: frame 0 is cut short: the input ended after 1000 of its 17179344900 bytes"),
            std::string::npos)
      << result.err;
  EXPECT_LT(result.peakResidentKilobytes, 512 * 1024);
}

}  // namespace
}  // namespace tesselon::testing
