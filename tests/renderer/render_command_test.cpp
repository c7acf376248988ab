// tesselon-render end to end on small files of every depth and format it claims: what it
// writes is what the plug-in renders on the headless host for the same input and values.
#include <gtest/gtest.h>

#include <algorithm>

#include <OpenImageIO/imageio.h>

#include <cmath>
#include <string>
#include <vector>

#include "image_io/image_convert.h"
#include "image_io/image_writer.h"
#include "renderer/command/render_scale.h"
#include "image_io/test_pattern.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

std::string describe(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth()) {
    return std::to_string(a.width()) + "x" + std::to_string(a.height()) + " " + std::string(depthName(a.depth())) +
           " against " + std::to_string(b.width()) + "x" + std::to_string(b.height()) + " " +
           std::string(depthName(b.depth()));
  }
  return "same size and depth, different pixels";
}

void expectRendered(const ProgramResult& result) {
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");  // no progress line when stderr is not a terminal
}

// Float pixels that a float file keeps exactly: inside 0..1, alpha above 0.
Image floatImage(int32_t width, int32_t height) {
  Image image(width, height, ImageDepth::Float);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const float n = float(y * width + x);
      image.at<PF_PixelFloat>(x, y) = {0.25f + float(x % 4) * 0.25f, n / 512.0f, 1.0f - n / 1024.0f, 0.5f};
    }
  }
  return image;
}

// OpenEXR holds colour multiplied by alpha, so what it gives back is the same picture up to
// float rounding, and colour under zero alpha is gone: compared as premultiplied colour.
bool samePremultiplied(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != ImageDepth::Float ||
      b.depth() != ImageDepth::Float) {
    return false;
  }
  const auto pa = a.pixels<PF_PixelFloat>(), pb = b.pixels<PF_PixelFloat>();
  for (std::size_t i = 0; i < pa.size(); ++i) {
    const PF_PixelFloat& p = pa[i];
    const PF_PixelFloat& q = pb[i];
    const float d[] = {p.alpha - q.alpha, p.red * p.alpha - q.red * q.alpha, p.green * p.alpha - q.green * q.alpha,
                       p.blue * p.alpha - q.blue * q.alpha};
    for (const float v : d) {
      if (!(std::abs(v) <= 1e-6f)) return false;
    }
  }
  return true;
}

struct FormatCase {
  const char* name;
  const char* input;   // file name of the fixture; its extension picks the format
  ImageDepth depth;
  const char* output;
  bool premultipliedFile = false;
};

const FormatCase kFormats[] = {
    {"Png8", "in.png", ImageDepth::Bits8, "out.png"},
    {"Png16", "in.png", ImageDepth::Bits16, "out.png"},
    {"Tiff8", "in.tif", ImageDepth::Bits8, "out.tif"},
    {"Tiff16", "in.tif", ImageDepth::Bits16, "out.tif"},
    {"TiffFloat", "in.tif", ImageDepth::Float, "out.tif"},
    {"ExrFloat", "in.exr", ImageDepth::Float, "out.exr", true},
};

// JPEG is lossy: read, it is an 8-bit input like any other, so it goes out as PNG.
const FormatCase kReadOnlyFormats[] = {
    {"JpegToPng", "in.jpg", ImageDepth::Bits8, "out.png"},
};

Image fixtureImage(ImageDepth depth) {
  return depth == ImageDepth::Float ? floatImage(24, 16) : variedImage(depth, 24, 16);
}

class RenderCommandFormats : public ::testing::TestWithParam<FormatCase> {};
class RenderCommandInputFormats : public ::testing::TestWithParam<FormatCase> {};

void expectInputBack(const FormatCase& c) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(fixtureImage(c.depth), folder / c.input));
  expectRendered(runRenderer({(folder / c.input).string(), "-o", (folder / c.output).string()}));
  const Image input = readExisting(folder / c.input);
  const Image output = readExisting(folder / c.output);
  EXPECT_TRUE(samePixels(output, input)) << describe(output, input);
}

// Unscaled, unrotated tiles copy the input: the file comes back as it was read.
TEST_P(RenderCommandFormats, DefaultParametersGiveTheInputBack) { expectInputBack(GetParam()); }
TEST_P(RenderCommandInputFormats, DefaultParametersGiveTheInputBack) { expectInputBack(GetParam()); }

// Tiles turned and shrunk, enlarged and mirrored, by smart render and by the render command,
// in the file's own depth: the file holds exactly what the plug-in rendered.
TEST_P(RenderCommandFormats, WritesWhatThePluginRendersOnTheHeadlessHost) {
  const FormatCase& c = GetParam();
  struct Settings {
    std::vector<std::string> arguments;
    EffectValues values;
    DirectRender how;
  };
  const Settings settings[] = {
      {{"--rotation", "30", "--horizontal-scale", "60", "--vertical-scale", "60", "--tile-size", "20"},
       {60, 60, 20, 30, true},
       {}},
      {{"--horizontal-scale", "-150", "--vertical-scale", "130", "--tile-size", "35", "--no-cut-tiles"},
       {-150, 130, 35, 0, false},
       {}},
      {{"--rotation", "-45", "--horizontal-scale", "140", "--tile-size", "30", "--legacy-render", "--threads", "3"},
       {140, 100, 30, -45, true},
       {.legacy = true}},
      {{"--rotation", "15", "--horizontal-scale", "80", "--quality", "low", "--pixel-aspect", "2/1"},
       {80, 100, 10, 15, true},
       {.quality = PF_Quality_LO, .pixelAspect = {2, 1}}},
  };
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(fixtureImage(c.depth), folder / c.input));
  const Image input = readExisting(folder / c.input);
  for (const Settings& s : settings) {
    std::vector<std::string> arguments = {(folder / c.input).string(), "-o", (folder / c.output).string()};
    arguments.insert(arguments.end(), s.arguments.begin(), s.arguments.end());
    expectRendered(runRenderer(arguments));
    const Image expected = renderDirectly(input, s.values, s.how);
    const Image output = readExisting(folder / c.output);
    EXPECT_TRUE(c.premultipliedFile ? samePremultiplied(output, expected) : samePixels(output, expected)) << c.name << " " << s.arguments.front() << ": "
                                              << describe(output, expected);
  }
}

std::string formatName(const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Formats, RenderCommandFormats, ::testing::ValuesIn(kFormats), formatName);
INSTANTIATE_TEST_SUITE_P(Formats, RenderCommandInputFormats, ::testing::ValuesIn(kReadOnlyFormats), formatName);

TEST(RenderCommand, AnimatesKeyframedRotationOverASequence) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), folder / "still.png"));
  const Image input = readExisting(folder / "still.png");
  expectRendered(runRenderer({(folder / "still.png").string(), "-o", (folder / "frame.####.png").string(), "--frames",
                              "0-4", "--rotation", "0:0,4:40", "--horizontal-scale", "70", "--vertical-scale", "70"}));
  for (int frame = 0; frame <= 4; ++frame) {
    const std::string name = "frame.000" + std::to_string(frame) + ".png";
    const Image expected = renderDirectly(input, EffectValues{70, 70, 10, 10.0 * frame, true}, {.frame = frame});
    const Image output = readExisting(folder / name);
    EXPECT_TRUE(samePixels(output, expected)) << name << ": " << describe(output, expected);
  }
  // Straight lines between keys: frame 2 lies halfway, at 20 degrees; no frame repeats another.
  EXPECT_FALSE(samePixels(readExisting(folder / "frame.0001.png"), readExisting(folder / "frame.0002.png")));
}

TEST(RenderCommand, ReadsAnInputSequenceFrameByFrameWithEveryOtherFrame) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits16, 20, 12), folder / "in.0003.png"));
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits16, 12, 20), folder / "in.0005.png"));
  expectRendered(runRenderer({(folder / "in.%04d.png").string(), "-o", (folder / "out.%d.tif").string(), "--frames",
                              "3-5x2", "--rotation", "3:0,5:90"}));
  for (const int frame : {3, 5}) {
    const Image input = readExisting(folder / ("in.000" + std::to_string(frame) + ".png"));
    const Image expected = renderDirectly(input, EffectValues{100, 100, 10, frame == 3 ? 0.0 : 90.0, true}, {.frame = frame});
    const Image output = readExisting(folder / ("out." + std::to_string(frame) + ".tif"));
    EXPECT_TRUE(samePixels(output, expected)) << frame << ": " << describe(output, expected);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "out.4.tif"));
}

// A '#' that is part of a name, not a frame field, is given as %#: a picture take#1.png, and a
// sequence in a folder shot#2 written as take#1.0003.png and so on.
TEST(RenderCommand, ALiteralHashInANameIsGivenAsPercentHash) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "shot#2");
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 14, 10), folder / "take#1.png"));
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 10, 14), folder / "shot#2" / "in.0004.png"));
  expectRendered(runRenderer({(folder / "take%#1.png").string(), "-o", (folder / "take%#1.####.png").string(),
                              "--frames", "3", "--rotation", "40"}));
  expectRendered(runRenderer({(folder / "shot%#2/in.####.png").string(), "-o", (folder / "shot%#2/out%#.%d.png").string(),
                              "--frames", "4", "--rotation", "40"}));
  const struct {
    std::filesystem::path input, output;
    int frame;
  } renders[] = {{folder / "take#1.png", folder / "take#1.0003.png", 3},
                 {folder / "shot#2" / "in.0004.png", folder / "shot#2" / "out#.4.png", 4}};
  for (const auto& r : renders) {
    const Image expected = renderDirectly(readExisting(r.input), EffectValues{100, 100, 10, 40, true}, {.frame = r.frame});
    const Image output = readExisting(r.output);
    EXPECT_TRUE(samePixels(output, expected)) << r.output << ": " << describe(output, expected);
  }
}

// Every host value 0..32768 goes through a 16-bit PNG, the plug-in and a 16-bit PNG again:
// files written from host values come out as they went in (any 16-bit file comes back within
// one level: render_command_formats_test.cpp).
TEST(RenderCommand, SixteenBitFilesOfHostValuesRoundTripExactly) {
  constexpr int32_t kWidth = 257, kHeight = 128;  // 32896 pixels: every host value once at least
  Image image(kWidth, kHeight, ImageDepth::Bits16);
  auto pixels = image.pixels<PF_Pixel16>();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto v = uint16_t(i % 32769);
    pixels[i] = {uint16_t(32768 - v / 2), v, uint16_t(32768 - v), uint16_t(v * 7 % 32769)};
  }
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(image, folder / "in.png"));
  expectRendered(runRenderer({(folder / "in.png").string(), "-o", (folder / "out.png").string()}));

  auto fileValues = [](const std::filesystem::path& path) {
    auto input = OIIO::ImageInput::open(path.string());
    EXPECT_TRUE(input);
    std::vector<uint16_t> values(std::size_t(kWidth) * kHeight * 4);
    if (input) {
      EXPECT_EQ(input->spec().format, OIIO::TypeDesc::UINT16);
      EXPECT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT16, values.data()));
    }
    return values;
  };
  EXPECT_EQ(fileValues(folder / "out.png"), fileValues(folder / "in.png"));
  EXPECT_TRUE(samePixels(readExisting(folder / "out.png"), image));
}

TEST(RenderCommand, DepthOptionConvertsTheInput) {
  ScratchFolder folder;
  const Image eight = variedImage(ImageDepth::Bits8, 24, 16);
  ASSERT_TRUE(writeImage(eight, folder / "in.png"));
  expectRendered(runRenderer({(folder / "in.png").string(), "-o", (folder / "out.png").string(), "--depth", "16"}));
  const Image output = readExisting(folder / "out.png");
  EXPECT_TRUE(samePixels(output, convertDepth(eight, ImageDepth::Bits16))) << describe(output, eight);
}

TEST(RenderCommand, RenderScaleAndRegionShapeTheOutput) {
  ScratchFolder folder;
  const Image input = variedImage(ImageDepth::Bits8, 24, 16);
  ASSERT_TRUE(writeImage(input, folder / "in.png"));
  const std::string in = (folder / "in.png").string(), out = (folder / "out.png").string();

  // Half resolution: the host hands over the layer at half size, 12 x 8.
  expectRendered(runRenderer({in, "-o", out, "--render-scale", "1/2"}));
  const Image half = readExisting(out);
  EXPECT_EQ(half.width(), 12);
  EXPECT_EQ(half.height(), 8);
  EXPECT_TRUE(samePixels(half, scaleForRender(input, PF_RationalScale{1, 2}, PF_RationalScale{1, 2})));

  // A region is the same pixels as that part of the whole render.
  expectRendered(runRenderer({in, "-o", out, "--region", "5,3,17,11", "--rotation", "20", "--tile-size", "25"}));
  const Image part = readExisting(out);
  const Image whole = renderDirectly(input, EffectValues{100, 100, 25, 20, true});
  ASSERT_EQ(part.width(), 12);
  ASSERT_EQ(part.height(), 8);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      ASSERT_EQ(part.at<PF_Pixel8>(x, y), whole.at<PF_Pixel8>(x + 5, y + 3)) << x << ", " << y;
    }
  }
}

TEST(RenderCommand, RendersTheBuiltInPatternWithoutAnInput) {
  ScratchFolder folder;
  expectRendered(runRenderer({"-o", (folder / "pattern.png").string()}));
  Expected<Image> pattern = makeTestPattern(ImageDepth::Bits8);
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(samePixels(readExisting(folder / "pattern.png"), pattern.value()));
}

TEST(RenderCommand, ShowsProgressOnlyWhenAsked) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 8, 8), folder / "in.png"));
  const ProgramResult result = runRenderer(
      {(folder / "in.png").string(), "-o", (folder / "out.#.png").string(), "--frames", "1-2", "--progress"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("frame 2/2"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("error"), std::string::npos) << result.err;
}

// The count of frames and the percentage tell the same: frames are rendered ahead of their
// writes, and the count is the frames' worth done, not the frames written alone.
TEST(RenderCommand, ProgressCountsFramesAsItsPercentageDoes) {
  ScratchFolder folder;
  const ProgramResult result = runRenderer({"-o", (folder / "out.#.png").string(), "--frames", "1-5", "--render-scale",
                                            "1/4", "--depth", "16", "--progress"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  int lines = 0;
  std::size_t start = 0;
  while (start < result.err.size()) {
    const std::size_t end = result.err.find_first_of("\r\n", start);
    const std::string line = result.err.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? end : end + 1;
    const std::size_t bar = line.rfind("] ");
    if (line.rfind("frame ", 0) != 0 || bar == std::string::npos) continue;
    const int frames = std::stoi(line.substr(6));
    const int percent = std::stoi(line.substr(bar + 2));
    EXPECT_LE(frames * 20, percent) << line;        // 5 frames: each is 20 %
    EXPECT_LT(percent, (frames + 1) * 20) << line;  // and the next one not yet done
    ++lines;
  }
  EXPECT_GT(lines, 2) << result.err;
}

// One long frame: the line moves as the host's iterators finish rows (the first half) and as
// the writer writes rows (the second), only ever forward, and ends at the frame done.
TEST(RenderCommand, ProgressMovesWithinASingleFrameThroughTheRenderAndTheWrite) {
  ScratchFolder folder;
  const ProgramResult result = runRenderer({"-o", (folder / "out.png").string(), "--depth", "16", "--rotation", "30",
                                            "--threads", "1", "--progress"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<int> percentages;
  std::string last;
  std::size_t start = 0;
  while (start < result.err.size()) {
    const std::size_t end = result.err.find_first_of("\r\n", start);
    const std::string line = result.err.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const std::size_t bar = line.rfind("] "); bar != std::string::npos && line.back() == '%') {
      percentages.push_back(std::stoi(line.substr(bar + 2)));
      last = line;
    }
    start = end == std::string::npos ? end : end + 1;
  }
  ASSERT_FALSE(percentages.empty()) << result.err;
  EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end())) << result.err;
  EXPECT_TRUE(std::any_of(percentages.begin(), percentages.end(), [](int p) { return p > 0 && p < 50; })) << result.err;
  EXPECT_TRUE(std::any_of(percentages.begin(), percentages.end(), [](int p) { return p > 50 && p < 100; }))
      << result.err;
  EXPECT_EQ(last, "frame 1/1 [====================] 100%");
}

TEST(RenderCommand, PrintsTheAboutTextAndTheDeclaredParameters) {
  const ProgramResult about = runRenderer({"--about"});
  ASSERT_EQ(about.exitCode, 0) << about.err;
  EXPECT_NE(about.out.find("Breaks layer into a grid of tiles."), std::string::npos) << about.out;
  EXPECT_EQ(about.out.find('\r'), std::string::npos);

  const ProgramResult list = runRenderer({"--list-params", "--plugin", kPluginPath});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  for (const char* line : {"1  \"Horizontal Scale\"  slider  --horizontal-scale  valid -2000 to 2000, slider -100 to "
                           "100, default 100\n",
                           "3  \"Tile Size\"  slider  --tile-size  valid 1 to 200, slider 4 to 50, default 10\n",
                           "5  \"Cut Tiles\"  checkbox  --cut-tiles / --no-cut-tiles  default on\n"}) {
    EXPECT_NE(list.out.find(line), std::string::npos) << "wanted " << line << "in:\n" << list.out;
  }
}

}  // namespace
}  // namespace tesselon::testing
