// The real melt (MLT) running the filter as frei0r.tesselon, with keyframed properties in MLT's
// animation syntax, writing raw RGBA frames, against tesselon-render frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/frei0r/frei0r_test_support.h"
#include "tests/support/image_fixtures.h"

namespace tesselon::testing {
namespace {

// An MLT profile of exactly the still's size, square pixels, so that melt scales nothing.
std::filesystem::path writeProfile(const std::filesystem::path& folder, int32_t width, int32_t height) {
  const std::filesystem::path path = folder / "profile";
  std::ofstream(path) << "description=test\nframe_rate_num=30\nframe_rate_den=1\nwidth=" << width
                      << "\nheight=" << height << "\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                      << "display_aspect_num=" << width << "\ndisplay_aspect_den=" << height << "\ncolorspace=709\n";
  return path;
}

// coreutils' timeout, which every Debian system has.
const std::string kTimeout = "/usr/bin/timeout";

// melt on a still for frames 0 to last, the filter with the given properties, raw frames out;
// the consumer renders `threads` frames at once (MLT's real_time = -threads).
ProgramResult runMelt(const std::filesystem::path& folder, const Image& still, int last,
                      const std::vector<std::string>& properties, int threads) {
  writePng(still, folder / "input.png");
  std::vector<std::string> arguments{"-quiet", "-profile", writeProfile(folder, still.width(), still.height()).string(),
                                     (folder / "input.png").string(), "in=0", "out=" + std::to_string(last),
                                     "-filter", "frei0r.tesselon"};
  arguments.insert(arguments.end(), properties.begin(), properties.end());
  const std::vector<std::string> consumer{"-consumer", "avformat:" + (folder / "out.raw").string(), "f=rawvideo",
                                          "pix_fmt=rgba", "an=1", "real_time=-" + std::to_string(threads)};
  arguments.insert(arguments.end(), consumer.begin(), consumer.end());
  // Under timeout(1), which stops a run still going after two minutes by its PID (a run takes
  // seconds): see expectFramesAsRenderer.
  arguments.insert(arguments.begin(), {"-k", "10", "120", kMelt});
  return runWithModule(kTimeout, arguments);
}

// timeout(1)'s status for a program it stopped, or killed when it did not stop.
bool stoppedByTimeout(int exitCode) { return exitCode == 124 || exitCode == 137; }

void expectFramesAsRenderer(const Image& still, int last, const std::vector<std::string>& properties,
                            const std::vector<std::string>& rendererOptions, int threads = 1) {
  const ScratchFolder scratch;
  // melt 7.12 now and then ends with status 0 before its consumer has written a single frame when
  // the machine is heavily loaded (about one run in a hundred with forty at once, this filter in
  // the chain), or waits for that consumer for ever (its main thread alone left, asleep); such a
  // run says nothing about the filter, so it is tried once more.
  std::vector<Frame> filtered;
  for (int attempt = 0; attempt < 2 && filtered.empty(); ++attempt) {
    std::filesystem::remove(scratch / "out.raw");
    const ProgramResult run = runMelt(scratch.path(), still, last, properties, threads);
    if (stoppedByTimeout(run.exitCode)) continue;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    filtered = readRawFrames(scratch / "out.raw", still.width(), still.height());
  }
  const std::vector<Frame> rendered =
      rendererFrames((scratch / "input.png").string(), 0, last, rendererOptions, scratch.path());
  ASSERT_EQ(filtered.size(), size_t(last + 1));
  ASSERT_EQ(rendered.size(), size_t(last + 1));
  for (int i = 0; i <= last; ++i) {
    EXPECT_TRUE(filtered[i] == rendered[i]) << "frame " << i << ": " << differenceOf(filtered[i], rendered[i]);
  }
}

TEST(Melt, KeyframedPropertiesRenderEachFrameAsTheRenderer) {
  // Horizontal Scale 50 % to 140 % and Rotation 0 to 90 degrees over frames 0 to 4, Cut Tiles
  // switched off from frame 2: MLT's animation syntax against the renderer's keyframes.
  expectFramesAsRenderer(patternImage(123, 77), 4,
                         {"0=0=0.75;4=1.2", "1=0.9", "2=0.3", "3=0=0;4=0.25", "4=0|=1;2|=0"},
                         {"--horizontal-scale", "0:50,4:140", "--vertical-scale", "80", "--tile-size", "17.8",
                          "--rotation", "0:0,4:90", "--cut-tiles=0:1,2:0"});
}

// Kdenlive and Shotcut render with several frames in flight: the same frames.
TEST(Melt, FramesRenderedInParallelAreTheRenderersToo) {
  expectFramesAsRenderer(patternImage(96, 54), 7, {"0=0=0.75;7=1.2", "2=0.3", "3=0=0;7=0.35"},
                         {"--horizontal-scale", "0:50,7:140", "--tile-size", "17.8", "--rotation", "0:0,7:126"}, 4);
}

TEST(Melt, RendersOnePixelAndOddSizes) {
  const Setting& setting = settingsTable()[3];  // enlarged and turned, cut with overlap
  std::vector<std::string> properties;
  for (std::size_t i = 0; i < setting.values.size(); ++i) {
    char property[48];
    std::snprintf(property, sizeof property, "%zu=%.17g", i, setting.values[i]);
    properties.push_back(property);
  }
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{33, 17}, std::pair{7, 101}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    expectFramesAsRenderer(patternImage(width, height), 0, properties, setting.rendererOptions);
  }
}

// MLT reads what it cannot parse as a number as 0 and hands over NaN and infinities as they
// are: the filter holds them at the defaults, and every frame renders.
TEST(Melt, BadValuesAreHeldByTheFilter) {
  expectFramesAsRenderer(patternImage(64, 36), 0, {"0=nan", "1=inf", "2=-inf", "3=0.3"}, {"--rotation", "108"});
  expectFramesAsRenderer(patternImage(64, 36), 0, {"0=abc", "1=1e999", "3=0.3"},
                         {"--horizontal-scale", "-100", "--rotation", "108"});
}

}  // namespace
}  // namespace tesselon::testing
