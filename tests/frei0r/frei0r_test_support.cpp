/*
 * Brings one picture, rendered by different routes, into one form, Frame, so that tests can
 * compare the pixels exactly. An input is generated or read as an Image, then goes through the
 * frei0r calls in this process, through tesselon-render, or through another program whose raw
 * output is read back. The settings table ties the routes together: each row states one setting
 * both as parameter values and as renderer options. Failing to prepare an input throws, while a
 * failing filter or renderer records a test failure and still returns, so callers get a result
 * that holds no rendered picture.
 */
#include "tests/frei0r/frei0r_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "frame_renderer/rgba_pixels.h"
#include "frei0r/filter_parameters.h"
#include "image_io/image_reader.h"
#include "image_io/image_writer.h"
#include "image_io/test_pattern.h"

extern "C" {
#include <frei0r.h>
}

namespace tesselon::testing {

// The image must hold 8-bit pixels, and the cast relies on PF_Pixel8 and Pixel8 having the same
// layout.
Frame frameOf(const Image& image) {
  Frame frame{image.width(), image.height(), std::vector<uint32_t>(image.pixelCount())};
  const auto pixels = image.pixels<PF_Pixel8>();
  hostPixelsToRgba(reinterpret_cast<const Pixel8*>(pixels.data()), frame.rgba.data(), pixels.size());
  return frame;
}

std::string differenceOf(const Frame& a, const Frame& b) {
  // Unequal sizes return here, so the loop below can index both frames by one range.
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
    return std::to_string(a.width) + "x" + std::to_string(a.height) + " (" + std::to_string(a.rgba.size()) +
           " pixels) against " + std::to_string(b.width) + "x" + std::to_string(b.height) + " (" +
           std::to_string(b.rgba.size()) + " pixels)";
  }
  std::size_t count = 0, first = 0;
  // Walking backwards leaves the lowest differing index in `first`, and the test before the
  // decrement keeps the unsigned index from wrapping on an empty frame.
  for (std::size_t i = a.rgba.size(); i-- > 0;) {
    if (a.rgba[i] != b.rgba[i]) ++count, first = i;
  }
  if (count == 0) return "the same pixels";
  char text[160];
  // The index is turned into column and row: 325 in a frame 160 wide is (5, 2).
  std::snprintf(text, sizeof text, "%zu pixels differ; the first at (%zu, %zu): %08x against %08x", count,
                first % std::size_t(a.width), first / std::size_t(a.width), a.rgba[first], b.rgba[first]);
  return text;
}

namespace {

constexpr double kDefaultTile = 3.0 / 23.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// Values stand in the order of kFilterParams, because they are passed on by index. The two halves
// of a row must be changed together: scales pair as 200 v - 100 (1.2 with 140), rotation as 360 v
// (0.3 with 108). An option left out relies on the renderer's own default. Tests also pick rows by
// position, so a new row belongs at the end.
const std::vector<Setting>& settingsTable() {
  // Horizontal Scale, Vertical Scale, Tile Size, Rotation, Cut Tiles, Draft, Pixel Aspect.
  static const std::vector<Setting> table = {
      {"defaults copy the frame", {1, 1, kDefaultTile, 0, 1, 0, 0.5}, {}},
      {"zero scale clears", {0.5, 1, kDefaultTile, 0, 1, 0, 0.5}, {"--horizontal-scale", "0"}},
      {"shrunk and turned a twelfth, cut without overlap",
       {0.75, 0.8, 0.2, 1.0 / 12, 1, 0, 0.5},
       {"--horizontal-scale", "50", "--vertical-scale", "60", "--tile-size", "13.2", "--rotation", "30"}},
      {"enlarged and turned, cut with overlap",
       {1.2, 0.9, 0.3, 0.3, 1, 0, 0.5},
       {"--horizontal-scale", "140", "--vertical-scale", "80", "--tile-size", "17.8", "--rotation", "108"}},
      {"mirrored without cutting",
       {-0.25, 1, 0.1, 0.05, 0, 0, 0.5},
       {"--horizontal-scale", "-150", "--tile-size", "8.6", "--rotation", "18", "--no-cut-tiles"}},
      {"draft samples bilinearly",
       {1.2, 0.9, 0.3, 0.3, 1, 1, 0.5},
       {"--horizontal-scale", "140", "--vertical-scale", "80", "--tile-size", "17.8", "--rotation", "108", "--quality",
        "low"}},
      {"pixels twice as wide as high",
       {1.2, 0.9, 0.3, 0.3, 1, 0, 1.0},
       {"--horizontal-scale", "140", "--vertical-scale", "80", "--tile-size", "17.8", "--rotation", "108",
        "--pixel-aspect", "2/1"}},
      {"a pixel aspect held in 16.16 steps",
       {0.6, 0.7, 0.25, 0.1, 0, 0, 10.0 / 22.0},
       {"--horizontal-scale", "20", "--vertical-scale", "40", "--tile-size", "15.5", "--rotation", "36",
        "--no-cut-tiles", "--pixel-aspect", "59578/65536"}},
      {"values past the slider range follow the line and are held",
       {3, -0.1, 5, -2.5, 1, 0, 0.5},
       {"--horizontal-scale", "500", "--vertical-scale", "-120", "--tile-size", "200", "--rotation", "-900"}},
      {"NaN and infinities count as the defaults", {kNaN, kInf, -kInf, 0.125, kNaN, kNaN, kNaN}, {"--rotation", "45"}},
  };
  return table;
}

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes.
void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

bool allFinite(const FilterValues& values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

std::string ffmpegParams(const FilterValues& values) {
  std::string params;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) params += '|';
    if (frei0r::kFilterParams[i].type == frei0r::FilterParamType::Bool) {
      // A NaN compares false and so becomes "n".
      params += values[i] >= 0.5 ? "y" : "n";
    } else {
      char number[40];
      // Seventeen significant digits let a double such as 3/23 parse back to the identical value.
      std::snprintf(number, sizeof number, "%.17g", values[i]);
      params += number;
    }
  }
  return params;
}

Frame filterFrame(const Frame& input, const FilterValues& values) {
  // frei0r hosts hand over output buffers with whatever they held before; none of it may show.
  Frame output{input.width, input.height, std::vector<uint32_t>(input.rgba.size(), 0x5a3c96e1u)};
  f0r_instance_t instance = f0r_construct(unsigned(input.width), unsigned(input.height));
  if (instance == nullptr) {
    ADD_FAILURE() << "f0r_construct refused " << input.width << "x" << input.height;
    return output;
  }
  // The setter takes a pointer to non-const data, hence the local copy; switches are passed as
  // doubles too.
  for (std::size_t i = 0; i < values.size(); ++i) {
    double value = values[i];
    f0r_set_param_value(instance, &value, int(i));
  }
  f0r_update(instance, 0.0, input.rgba.data(), output.rgba.data());
  f0r_destruct(instance);
  return output;
}

Image patternImage(int32_t width, int32_t height) {
  Expected<Image> pattern = makeTestPattern(ImageDepth::Bits8, PatternSize{width, height});
  // A function that returns a value cannot use GoogleTest's ASSERT macros, so an exception ends
  // the test.
  if (!pattern) throw std::runtime_error(pattern.error());
  return std::move(pattern).value();
}

void writePng(const Image& image, const std::filesystem::path& path) {
  if (Status written = writeImage(image, path); !written) throw std::runtime_error(written.error());
}

std::vector<Frame> rendererFrames(const std::string& input, int first, int last,
                                  const std::vector<std::string>& options, const std::filesystem::path& scratch,
                                  const std::string& extension) {
  // The four # signs must agree with the %04d used to read the files back: frame 7 is
  // rendered.0007.png.
  const std::string output = (scratch / ("rendered.####." + extension)).string();
  // Depth 8 is what frameOf needs to read the results; the range includes both ends.
  std::vector<std::string> arguments{
      input, "-o", output, "--depth", "8", "--frames", std::to_string(first) + "-" + std::to_string(last)};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ProgramResult result = runProgram(kRendererPath, arguments);
  if (result.exitCode != 0) {
    ADD_FAILURE() << "tesselon-render failed: " << result.err;
    return {};
  }
  std::vector<Frame> frames;
  for (int frame = first; frame <= last; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "rendered.%04d.", frame);
    Expected<Image> image = readImage(scratch / (name + extension));
    if (!image) {
      ADD_FAILURE() << image.error();
      // One unreadable frame discards those already read, so a caller never compares a partial
      // sequence.
      return {};
    }
    frames.push_back(frameOf(image.value()));
  }
  return frames;
}

Frame rendererFrame(const std::filesystem::path& input, const std::vector<std::string>& options,
                    const std::filesystem::path& scratch, const std::string& extension) {
  // A single still is rendered as frame 0, so its file is numbered 0000.
  std::vector<Frame> frames = rendererFrames(input.string(), 0, 0, options, scratch, extension);
  return frames.empty() ? Frame{} : std::move(frames.front());
}

// Raw video has no header, so the caller's size alone decides where frames begin. Both dimensions
// must be positive, since only a failed read ends the loop.
std::vector<Frame> readRawFrames(const std::filesystem::path& path, int32_t width, int32_t height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<Frame> frames;
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  for (;;) {
    Frame frame{width, height, std::vector<uint32_t>(pixels)};
    // A file that cannot be opened or a cut-off last frame fails here and adds nothing, so callers
    // check the number of frames.
    if (!in.read(reinterpret_cast<char*>(frame.rgba.data()), std::streamsize(pixels * 4))) break;
    frames.push_back(std::move(frame));
  }
  return frames;
}

// The variable is set in this process, replacing any earlier value, and stays set for later runs.
ProgramResult runWithModule(const std::string& program, const std::vector<std::string>& arguments) {
  ::setenv("FREI0R_PATH", kModuleFolder.c_str(), 1);
  return runProgram(program, arguments);
}

}  // namespace tesselon::testing
