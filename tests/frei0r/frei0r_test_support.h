#pragma once
// What the tests of the frei0r filter share: frames of RGBA8888 pixels, the filter's values in
// frei0r units written as each frei0r host takes them, the filter called in-process, tesselon-render
// run on the same input, and the real ffmpeg and melt.
#include <array>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "image_io/image.h"
#include "tests/support/program_runner.h"

namespace tesselon::testing {

inline const std::string kRendererPath = TESSELON_RENDER_PATH;
inline const std::string kModuleFolder = TESSELON_FREI0R_MODULE_FOLDER;

// A frame as frei0r hosts hand it over: width x height pixels, bytes red, green, blue, alpha.
struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgba;
  bool operator==(const Frame&) const = default;
};

Frame frameOf(const Image& image);  // an 8-bit image
// How far two frames differ, for a failure message: the first differing pixel and the count.
std::string differenceOf(const Frame& a, const Frame& b);

// The filter's seven values in frei0r units, in the order the filter numbers them.
using FilterValues = std::array<double, 7>;

// A row of the table of settings: frei0r values and the tesselon-render options that must give
// the same frame.
struct Setting {
  const char* name;
  FilterValues values;
  std::vector<std::string> rendererOptions;
};
const std::vector<Setting>& settingsTable();
void PrintTo(const Setting& setting, std::ostream* out);
// Whether every value of the row is finite (ffmpeg refuses +inf itself).
bool allFinite(const FilterValues& values);

// ffmpeg's filter_params: doubles in full precision, bools as y or n, joined by '|'.
std::string ffmpegParams(const FilterValues& values);

// The filter run in-process through its frei0r calls: construct, set every value, update (into
// an output buffer that holds other pixels before), destruct.
Frame filterFrame(const Frame& input, const FilterValues& values);

// The built-in test pattern of tesselon-render at a size, 8-bit, written to a PNG.
Image patternImage(int32_t width, int32_t height);
void writePng(const Image& image, const std::filesystem::path& path);

// tesselon-render on one image with its options, 8-bit, written as a file of the extension's
// format (PNG unless told); fails the test when it does not render.
Frame rendererFrame(const std::filesystem::path& input, const std::vector<std::string>& options,
                    const std::filesystem::path& scratch, const std::string& extension = "png");
// The same for frames first to last of an input (a still, or a sequence such as in.####.png).
std::vector<Frame> rendererFrames(const std::string& input, int first, int last,
                                  const std::vector<std::string>& options, const std::filesystem::path& scratch,
                                  const std::string& extension = "png");

// The frames of a raw RGBA8888 file of width x height frames.
std::vector<Frame> readRawFrames(const std::filesystem::path& path, int32_t width, int32_t height);

// A real program found when the build was configured, run with FREI0R_PATH set to the folder
// of the built module (no shell involved).
ProgramResult runWithModule(const std::string& program, const std::vector<std::string>& arguments);
inline const std::string kFfmpeg = TESSELON_FFMPEG;
inline const std::string kMelt = TESSELON_MELT;

}  // namespace tesselon::testing
