// The real ffmpeg running the filter through its frei0r filter (-vf frei0r=...), writing raw
// RGBA frames, against tesselon-render on the same input with the same settings, byte for byte.
//
// ffmpeg 5.1 hands frei0r filters its frame buffers as they are, and pads their rows to 64
// bytes: only frames whose width is a multiple of 16 (or one row high) reach a frei0r filter
// unpadded, as frei0r defines a frame. The sizes here keep to that; melt_test covers odd widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frei0r/frei0r_test_support.h"
#include "tests/support/image_fixtures.h"

namespace tesselon::testing {
namespace {

std::string frei0rFilter(const std::string& params) { return "frei0r=filter_name=tesselon:filter_params=" + params; }

// ffmpeg on an input file or source, the filter after a conversion to rgba, raw frames out.
ProgramResult runFfmpeg(const std::vector<std::string>& input, const std::string& params,
                        const std::filesystem::path& output, int frames = 1) {
  std::vector<std::string> arguments{"-nostdin", "-hide_banner", "-loglevel", "error"};
  arguments.insert(arguments.end(), input.begin(), input.end());
  const std::vector<std::string> rest{"-frames:v", std::to_string(frames),
                                      "-vf",       "format=rgba," + frei0rFilter(params),
                                      "-f",        "rawvideo",
                                      "-pix_fmt",  "rgba",
                                      "-y",        output.string()};
  arguments.insert(arguments.end(), rest.begin(), rest.end());
  return runWithModule(kFfmpeg, arguments);
}

std::vector<std::string> fileInput(const std::filesystem::path& path) { return {"-i", path.string()}; }
std::vector<std::string> lavfiInput(const std::string& source) { return {"-f", "lavfi", "-i", source}; }

// One still through ffmpeg and through tesselon-render: the same bytes.
void expectStillAsRenderer(const Image& still, const std::string& params, const std::vector<std::string>& options) {
  const ScratchFolder scratch;
  writePng(still, scratch / "input.png");
  const ProgramResult run = runFfmpeg(fileInput(scratch / "input.png"), params, scratch / "out.raw");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Frame> frames = readRawFrames(scratch / "out.raw", still.width(), still.height());
  ASSERT_EQ(frames.size(), 1u);
  const Frame rendered = rendererFrame(scratch / "input.png", options, scratch.path());
  EXPECT_TRUE(frames[0] == rendered) << differenceOf(frames[0], rendered);
}

TEST(Ffmpeg, RendersAStillOfThePatternAsTheRendererForEverySetting) {
  const Image still = patternImage(160, 90);
  for (const Setting& setting : settingsTable()) {
    if (!allFinite(setting.values)) continue;  // ffmpeg refuses inf itself: see BadValues
    SCOPED_TRACE(setting.name);
    expectStillAsRenderer(still, ffmpegParams(setting.values), setting.rendererOptions);
  }
}

TEST(Ffmpeg, RendersEveryFrameOfAGeneratedClipAsTheRenderer) {
  const ScratchFolder scratch;
  const std::string source = "testsrc2=size=176x96:rate=25";
  const Setting& setting = settingsTable()[3];  // enlarged and turned, cut with overlap
  constexpr int kFrames = 3;
  // The clip's own frames as PNGs for the renderer, and through the filter as raw frames.
  const ProgramResult frames =
      runProgram(kFfmpeg, {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", source, "-frames:v",
                           std::to_string(kFrames), "-vf", "format=rgba", (scratch / "in.%04d.png").string()});
  ASSERT_EQ(frames.exitCode, 0) << frames.err;
  const ProgramResult run = runFfmpeg(lavfiInput(source), ffmpegParams(setting.values), scratch / "out.raw", kFrames);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Frame> filtered = readRawFrames(scratch / "out.raw", 176, 96);
  const std::vector<Frame> rendered =
      rendererFrames((scratch / "in.####.png").string(), 1, kFrames, setting.rendererOptions, scratch.path());
  ASSERT_EQ(filtered.size(), size_t{kFrames});
  ASSERT_EQ(rendered.size(), size_t{kFrames});
  for (int i = 0; i < kFrames; ++i)
    EXPECT_TRUE(filtered[i] == rendered[i]) << "frame " << i << ": " << differenceOf(filtered[i], rendered[i]);
  EXPECT_FALSE(filtered[0] == filtered[1]);  // the clip moves
}

// What ffmpeg does with values that are not numbers in range: it refuses what it cannot
// parse, with its own message; what it hands over, the filter holds.
TEST(Ffmpeg, BadValuesAreRefusedByFfmpegOrHeldByTheFilter) {
  const Image still = patternImage(64, 36);
  struct Held {
    const char* params;
    std::vector<std::string> options;
  };
  const Held held[] = {
      {"nan|0.9|0.3|0.3|y|n|0.5", {"--vertical-scale", "80", "--tile-size", "17.8", "--rotation", "108"}},
      {"1.2|0.9|0.3|-inf|y|n|nan", {"--horizontal-scale", "140", "--vertical-scale", "80", "--tile-size", "17.8"}},
      {"1e308|-1e308|-7|0.3|y|n|1e-300",
       {"--horizontal-scale", "2000", "--vertical-scale", "-2000", "--tile-size", "1", "--rotation", "108",
        "--pixel-aspect", "1/16"}},
      {"1.2", {"--horizontal-scale", "140"}},  // the rest keep their defaults
      {"1.2|0.9|0.3|0.3|y|n|0.5|0.7",
       {"--horizontal-scale", "140", "--vertical-scale", "80", "--tile-size", "17.8", "--rotation",
        "108"}},  // ffmpeg drops the value past the last
  };
  for (const Held& h : held) {
    SCOPED_TRACE(h.params);
    expectStillAsRenderer(still, h.params, h.options);
  }
  const char* refused[] = {"abc|1|0.3|0|y|n|0.5", "1|1|0.3|0|2|n|0.5", "inf|1|0.3|0|y|n|0.5"};
  for (const char* params : refused) {
    SCOPED_TRACE(params);
    const ScratchFolder scratch;
    writePng(still, scratch / "input.png");
    const ProgramResult run = runFfmpeg(fileInput(scratch / "input.png"), params, scratch / "out.raw");
    EXPECT_GT(run.exitCode, 0) << "ffmpeg took it, or crashed";
    EXPECT_NE(run.err, "") << "refused without a message";
  }
}

TEST(Ffmpeg, RendersOnePixelAndAnOddHeight) {
  const Setting& setting = settingsTable()[3];
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{48, 17}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    expectStillAsRenderer(patternImage(width, height), ffmpegParams(setting.values), setting.rendererOptions);
  }
}

TEST(Ffmpeg, RendersAnEightKFrameAsTheRenderer) {
  const ScratchFolder scratch;
  const Setting& setting = settingsTable()[3];
  const std::string source = "testsrc2=size=7680x4320";
  // Uncompressed TIFF for the renderer's side: an 8K PNG takes seconds to write.
  const ProgramResult still =
      runProgram(kFfmpeg, {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", source, "-frames:v",
                           "1", "-vf", "format=rgba", "-compression_algo", "raw", (scratch / "input.tif").string()});
  ASSERT_EQ(still.exitCode, 0) << still.err;
  const ProgramResult run = runFfmpeg(lavfiInput(source), ffmpegParams(setting.values), scratch / "out.raw");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Frame> frames = readRawFrames(scratch / "out.raw", 7680, 4320);
  ASSERT_EQ(frames.size(), 1u);
  std::vector<std::string> options = setting.rendererOptions;
  options.insert(options.end(), {"--compression", "none"});
  const Frame rendered = rendererFrame(scratch / "input.tif", options, scratch.path(), "tif");
  EXPECT_TRUE(frames[0] == rendered) << differenceOf(frames[0], rendered);
}

}  // namespace
}  // namespace tesselon::testing
