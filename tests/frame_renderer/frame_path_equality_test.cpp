// Every frame path this processor has renders the bytes of the per-pixel path (the kernels
// through the iterator and the sampler, as a host runs them): for a table of settings (both
// kernels, with and without overlap, turns, mirrors, small and large scales, pixel aspects, both
// samplers, scales so small that positions leave the int32 range) on frames of the test pattern,
// of noise with every alpha and of noise in blocks of one alpha, from one pixel and odd widths
// to an 8K frame; and in place.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_renderer/frame_path.h"
#include "frame_renderer/frame_renderer.h"
#include "frei0r/filter_parameters.h"
#include "tests/frei0r/frei0r_test_support.h"

namespace tesselon::testing {
namespace {

using frame_renderer::FramePath;

// Frei0r values for an effect value: scales in per cent, rotation in degrees.
constexpr double scale(double percent) { return (percent + 100.0) / 200.0; }
constexpr double turn(double degrees) { return degrees / 360.0; }
constexpr double kTile = 3.0 / 23.0;  // 10 %
constexpr double kSquare = 0.5;

enum class Input { Pattern, Noise, EvenAlphaNoise, EvenAlphaExtremes };

struct PathCase {
  const char* name;
  FilterValues values;  // scale x, scale y, tile, rotation, cut, draft, pixel aspect
  int32_t width;
  int32_t height;
  Input input = Input::Noise;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

const std::vector<PathCase>& pathCases() {
  static const std::vector<PathCase> cases = {
      {"plain draft", {scale(120), scale(120), kTile, turn(30), 0, 1, kSquare}, 193, 111},
      {"plain full quality", {scale(130), scale(110), kTile, turn(30), 0, 0, kSquare}, 193, 111},
      {"full quality with boxes wider than four pixels", {scale(60), scale(45), kTile, turn(30), 0, 0, kSquare}, 193,
       111},
      {"cut without overlap full quality", {scale(140), scale(100), kTile, turn(-65), 1, 0, kSquare}, 193, 111},
      {"cut with overlap at 0 degrees", {scale(120), scale(120), kTile, turn(0), 1, 1, kSquare}, 193, 111},
      {"cut with overlap at 30 degrees", {scale(120), scale(120), kTile, turn(30), 1, 1, kSquare}, 193, 111},
      {"cut with overlap at 90 degrees", {scale(120), scale(90), 0.3, turn(90), 1, 1, kSquare}, 193, 111},
      {"cut with overlap at 90 degrees full quality", {scale(110), scale(130), 0.3, turn(90), 1, 0, kSquare}, 193,
       111},
      {"cut with overlap at 180 degrees", {scale(150), scale(120), kTile, turn(180), 1, 0, kSquare}, 193, 111},
      {"cut with overlap full quality", {scale(120), scale(120), kTile, turn(30), 1, 0, kSquare}, 193, 111},
      {"cut without overlap at 0 degrees", {scale(60), scale(60), kTile, turn(0), 1, 1, kSquare}, 193, 111},
      {"cut without overlap at 30 degrees", {scale(60), scale(50), kTile, turn(30), 1, 0, kSquare}, 193, 111},
      {"cut without overlap at 90 degrees", {scale(40), scale(70), 0.2, turn(90), 1, 1, kSquare}, 193, 111},
      {"cut without overlap at 180 degrees", {scale(70), scale(40), kTile, turn(180), 1, 0, kSquare}, 193, 111},
      {"mirrored across", {scale(-120), scale(100), kTile, turn(12), 1, 0, kSquare}, 193, 111},
      {"mirrored both ways", {scale(-80), scale(-130), kTile, turn(-47), 1, 1, kSquare}, 193, 111},
      {"mirrored without cutting", {scale(-150), scale(100), 0.1, turn(18), 0, 0, kSquare}, 193, 111},
      {"mirrored without cutting drafted", {scale(-150), scale(-100), 0.1, turn(18), 0, 1, kSquare}, 193, 111},
      {"seven per cent", {scale(7), scale(7), kTile, turn(30), 1, 0, kSquare}, 193, 111},
      {"seven per cent drafted", {scale(7), scale(7), 0.5, turn(30), 1, 1, kSquare}, 193, 111},
      {"two thousand per cent", {scale(2000), scale(2000), kTile, turn(30), 1, 0, kSquare}, 193, 111},
      {"two thousand per cent plain", {scale(2000), scale(1500), kTile, turn(75), 0, 1, kSquare}, 193, 111},
      {"pixel aspect 10:11", {scale(120), scale(120), kTile, turn(30), 1, 0, 10.0 / 22.0}, 193, 111},
      {"pixel aspect 16:15", {scale(120), scale(90), kTile, turn(30), 1, 1, 8.0 / 15.0}, 193, 111},
      {"pixel aspect 2:1", {scale(80), scale(120), kTile, turn(60), 0, 0, 1.0}, 193, 111},
      {"pixel aspect 1:16", {scale(120), scale(120), kTile, turn(20), 1, 0, 1.0 / 32.0}, 193, 111},
      {"a scale so small that positions leave int32", {scale(0.0005), scale(0.0003), 1.0, turn(10), 1, 1, kSquare},
       193, 111},
      {"the smallest scale step plain", {scale(1.0 / 65536), scale(100), 0.5, turn(0), 0, 0, kSquare}, 193, 111},
      {"the smallest scale step plain drafted", {scale(1.0 / 65536), scale(100), 0.5, turn(0), 0, 1, kSquare}, 193,
       111},
      {"a tiny scale plain drafted and turned", {scale(0.001), scale(0.002), 1.0, turn(33), 0, 1, kSquare}, 193, 111},
      {"the smallest scale step cut", {scale(1.0 / 65536), scale(1.0 / 65536), 0.5, turn(45), 1, 0, kSquare}, 193,
       111},
      {"huge tiles and a huge turn", {scale(2000), scale(-2000), 5.0, turn(10000), 1, 1, kSquare}, 193, 111},
      {"the test pattern", {scale(120), scale(120), kTile, turn(30), 1, 0, kSquare}, 193, 111, Input::Pattern},
      {"the test pattern drafted plain", {scale(90), scale(110), kTile, turn(-30), 0, 1, kSquare}, 193, 111,
       Input::Pattern},
      {"blocks of one alpha drafted plain", {scale(120), scale(120), kTile, turn(30), 0, 1, kSquare}, 193, 111,
       Input::EvenAlphaNoise},
      {"blocks of one alpha drafted with overlap", {scale(90), scale(120), kTile, turn(-20), 1, 1, kSquare}, 193,
       111, Input::EvenAlphaNoise},
      {"blocks of one alpha in full quality", {scale(120), scale(120), kTile, turn(30), 1, 0, kSquare}, 193, 111,
       Input::EvenAlphaNoise},
      // 71 %: the widest boxes the fused rows take (a radius just under 1.5 pixels), so the
      // largest sums, on colours at the ends of the range.
      {"blocks of one alpha at the widest fused boxes", {scale(71), scale(71), kTile, turn(30), 1, 0, kSquare}, 193,
       111, Input::EvenAlphaExtremes},
      {"blocks of one alpha at the widest fused boxes plain", {scale(72), scale(71), kTile, turn(-40), 0, 0, kSquare},
       193, 111, Input::EvenAlphaExtremes},
      {"one pixel", {scale(120), scale(120), kTile, turn(30), 1, 0, kSquare}, 1, 1},
      {"one column", {scale(120), scale(120), kTile, turn(30), 1, 1, kSquare}, 1, 37},
      {"one row", {scale(120), scale(120), kTile, turn(30), 1, 0, kSquare}, 37, 1},
      {"a width below one batch", {scale(80), scale(120), kTile, turn(30), 1, 0, kSquare}, 3, 9},
      {"odd widths around the batches", {scale(120), scale(120), kTile, turn(30), 1, 1, kSquare}, 17, 9},
      {"an odd width above the batches", {scale(120), scale(120), kTile, turn(30), 0, 0, kSquare}, 33, 5},
      {"an 8K frame", {scale(120), scale(120), kTile, turn(30), 1, 1, kSquare}, 7680, 4320, Input::Pattern},
  };
  return cases;
}

// Noise in every channel, every alpha from 0 to 255 many times over; the same for a size.
Frame noiseFrame(int32_t width, int32_t height) {
  Frame frame{width, height, std::vector<uint32_t>(std::size_t(width) * std::size_t(height))};
  uint64_t state = 0x9e3779b97f4a7c15ull;
  for (std::size_t i = 0; i < frame.rgba.size(); ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t colour = uint32_t(state >> 32) & 0x00ffffffu;
    frame.rgba[i] = colour | uint32_t(i * 7 % 256) << 24;
  }
  return frame;
}

// Noise in the colours, with one alpha (255, 128, 1 or 0) in each block of 16 x 16 pixels: most
// bilinear samples' taps share their alpha, whose quotients then cancel it, and those across a
// block's edge do not.
Frame evenAlphaNoiseFrame(int32_t width, int32_t height) {
  Frame frame = noiseFrame(width, height);
  const uint32_t alphas[] = {255, 128, 1, 255, 0, 255};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t& pixel = frame.rgba[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      pixel = (pixel & 0x00ffffffu) | alphas[(x / 16 + 5 * (y / 16)) % 6] << 24;
    }
  }
  return frame;
}

// The same blocks of one alpha with colours at the ends of the range: every channel 0, 1, 254
// or 255, one value in each cell of 6 x 6 pixels, so that many area samples lie wholly in one
// cell of 255 (the largest sums) and others straddle cells.
Frame evenAlphaExtremesFrame(int32_t width, int32_t height) {
  Frame frame = evenAlphaNoiseFrame(width, height);
  const Frame cells = noiseFrame(width / 6 + 1, height / 6 + 1);
  const uint32_t ends[] = {0, 1, 254, 255};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t noise = cells.rgba[std::size_t(y / 6) * std::size_t(cells.width) + std::size_t(x / 6)];
      uint32_t colour = 0;
      for (int channel = 0; channel < 3; ++channel) colour |= ends[(noise >> (8 * channel + 3)) & 3] << (8 * channel);
      uint32_t& pixel = frame.rgba[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      pixel = (pixel & 0xff000000u) | colour;
    }
  }
  return frame;
}

Frame inputOf(const PathCase& c) {
  switch (c.input) {
    case Input::Pattern: return frameOf(patternImage(c.width, c.height));
    case Input::EvenAlphaNoise: return evenAlphaNoiseFrame(c.width, c.height);
    case Input::EvenAlphaExtremes: return evenAlphaExtremesFrame(c.width, c.height);
    default: return noiseFrame(c.width, c.height);
  }
}

// The frame values of frei0r values, as the filter takes them.
FrameValues frameValuesOf(const FilterValues& values) {
  frei0r::Frei0rValues settings;
  for (std::size_t i = 0; i < values.size(); ++i) settings.set(int(i), values[i]);
  return frei0r::frameValuesOf(settings);
}

// Renders through one renderer, into a buffer that held other pixels before.
Frame rendered(FrameRenderer& renderer, FramePath path, const FrameValues& values, const Frame& input) {
  EXPECT_TRUE(renderer.useFramePath(path));
  Frame output{input.width, input.height, std::vector<uint32_t>(input.rgba.size(), 0x5a3c96e1u)};
  renderer.render(values, input.rgba.data(), output.rgba.data());
  return output;
}

std::vector<FramePath> fusedPathsHere() {
  std::vector<FramePath> paths;
  for (FramePath path : {FramePath::Sse2, FramePath::Avx2, FramePath::Avx512}) {
    if (frame_renderer::framePathSupported(path)) paths.push_back(path);
  }
  return paths;
}

class FramePathEquality : public ::testing::TestWithParam<PathCase> {};

TEST_P(FramePathEquality, EveryPathGivesThePerPixelBytes) {
  const PathCase& c = GetParam();
  const Frame input = inputOf(c);
  FrameRenderer renderer(unsigned(c.width), unsigned(c.height), hardwareThreads());
  const FrameValues values = frameValuesOf(c.values);
  const Frame reference = rendered(renderer, FramePath::Scalar, values, input);
  for (FramePath path : fusedPathsHere()) {
    const Frame fused = rendered(renderer, path, values, input);
    EXPECT_TRUE(fused == reference) << framePathName(path) << ": " << differenceOf(fused, reference);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, FramePathEquality, ::testing::ValuesIn(pathCases()),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(FramePathEquality, InPlaceFramesGiveTheBytesOfSeparateOnes) {
  const Frame input = noiseFrame(101, 67);
  for (const FilterValues& values : {FilterValues{scale(120), scale(120), kTile, turn(30), 1, 0, kSquare},
                                     FilterValues{scale(70), scale(130), kTile, turn(-20), 0, 1, kSquare}}) {
    FrameRenderer renderer(101, 67, 3);
    const Frame reference = rendered(renderer, FramePath::Scalar, frameValuesOf(values), input);
    for (FramePath path : fusedPathsHere()) {
      ASSERT_TRUE(renderer.useFramePath(path));
      Frame frame = input;
      renderer.render(frameValuesOf(values), frame.rgba.data(), frame.rgba.data());
      EXPECT_TRUE(frame == reference) << framePathName(path) << ": " << differenceOf(frame, reference);
    }
  }
}

TEST(FrameThreads, AreTheProcessorsOfTheAffinityMask) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(hardwareThreads(), CPU_COUNT(&allowed));
  // One processor of the mask, as taskset -c N gives it, and the mask back.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int threadsOnOne = hardwareThreads();
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(threadsOnOne, 1);
}

TEST(FramePaths, TheBestIsSupportedAndNamesReadBack) {
  EXPECT_TRUE(frame_renderer::framePathSupported(frame_renderer::bestFramePath()));
  for (FramePath path : {FramePath::Scalar, FramePath::Sse2, FramePath::Avx2, FramePath::Avx512}) {
    EXPECT_EQ(frame_renderer::framePathNamed(frame_renderer::framePathName(path)), path);
  }
  EXPECT_FALSE(frame_renderer::framePathNamed("avx1024").has_value());
}

TEST(FramePaths, TheEnvironmentChoosesAPathTheProcessorHas) {
  for (FramePath path : {FramePath::Scalar, FramePath::Sse2, FramePath::Avx2, FramePath::Avx512}) {
    ASSERT_EQ(setenv("TESSELON_FRAME_PATH", std::string(frame_renderer::framePathName(path)).c_str(), 1), 0);
    const FramePath expected = frame_renderer::framePathSupported(path) ? path : frame_renderer::bestFramePath();
    EXPECT_EQ(frame_renderer::framePathFromEnvironment(), expected) << frame_renderer::framePathName(path);
    EXPECT_EQ(FrameRenderer(4, 4, 1).framePath(), expected);
  }
  ASSERT_EQ(setenv("TESSELON_FRAME_PATH", "fastest", 1), 0);
  EXPECT_EQ(frame_renderer::framePathFromEnvironment(), frame_renderer::bestFramePath());
  ASSERT_EQ(unsetenv("TESSELON_FRAME_PATH"), 0);
  EXPECT_EQ(frame_renderer::framePathFromEnvironment(), frame_renderer::bestFramePath());
}

}  // namespace
}  // namespace tesselon::testing
