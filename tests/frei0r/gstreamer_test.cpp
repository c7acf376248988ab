// The real gst-launch-1.0 running the filter through GStreamer's frei0r elements (the element
// frei0r-filter-kz-tesselon, found by FREI0R_PATH), one frame of videotestsrc at 1280 x 720 RGBA,
// against tesselon-render on the same frame, byte for byte. GStreamer holds each double
// property to 0..1, the sliders' range, and refuses any other value with a warning: the
// element then keeps the value it had, and the pipeline still runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/frei0r/frei0r_test_support.h"
#include "tests/support/image_fixtures.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 1280, kHeight = 720;
const std::string kCaps = "video/x-raw,format=RGBA,width=1280,height=720";

// The program's path in the first folder of PATH that holds it; empty when none does.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// gst-launch-1.0 from the PATH (Debian's gstreamer1.0-tools), with its plug-in registry in the
// test's own folder and the built module on FREI0R_PATH.
class GstLaunch {
 public:
  explicit GstLaunch(const fs::path& folder) {
    ::setenv("GST_REGISTRY", (folder / "gst-registry.bin").c_str(), 1);
    ::setenv("FREI0R_PATH", kModuleFolder.c_str(), 1);
  }
  ~GstLaunch() { ::unsetenv("GST_REGISTRY"); }
  GstLaunch(const GstLaunch&) = delete;
  GstLaunch& operator=(const GstLaunch&) = delete;

  bool found() const { return !program_.empty(); }

  // One frame of videotestsrc through the elements between, into a raw file.
  ProgramResult frame(const std::vector<std::string>& filter, const fs::path& output) const {
    std::vector<std::string> pipeline{"-q", "videotestsrc", "num-buffers=1", "!", kCaps, "!"};
    for (const std::string& part : filter) pipeline.push_back(part);
    if (!filter.empty()) pipeline.push_back("!");
    pipeline.insert(pipeline.end(), {"filesink", "location=\"" + output.string() + "\""});
    return runProgram(program_, pipeline);
  }

 private:
  std::string program_ = onPath("gst-launch-1.0");
};

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The element with the row's values as its properties.
std::vector<std::string> element(const FilterValues& v) {
  return {"frei0r-filter-kz-tesselon",
          "horizontal-scale=" + number(v[0]),
          "vertical-scale=" + number(v[1]),
          "tile-size=" + number(v[2]),
          "rotation=" + number(v[3]),
          std::string("cut-tiles=") + (v[4] >= 0.5 ? "true" : "false"),
          std::string("draft=") + (v[5] >= 0.5 ? "true" : "false"),
          "pixel-aspect=" + number(v[6])};
}

bool inZeroToOne(const FilterValues& values) {
  for (const double v : values) {
    if (!(v >= 0 && v <= 1)) return false;
  }
  return true;
}

// tesselon-render at 8 bits on the raw frame, from standard input to standard output.
Frame rendererOnRaw(const fs::path& input, const std::vector<std::string>& options, const fs::path& scratch) {
  std::vector<std::string> arguments{"-", "--raw", "1280x720", "-o", "-", "--depth", "8"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const std::vector<ProgramResult> run = runPipeline({{kRendererPath, arguments}}, input.string());
  EXPECT_EQ(run.at(0).exitCode, 0) << run.at(0).err;
  std::ofstream(scratch / "rendered.raw", std::ios::binary) << run.at(0).out;
  const std::vector<Frame> frames = readRawFrames(scratch / "rendered.raw", kWidth, kHeight);
  EXPECT_EQ(frames.size(), 1u);
  return frames.empty() ? Frame{} : frames[0];
}

class Gstreamer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gst.found()) GTEST_FAIL() << "gst-launch-1.0 is not on PATH: run scripts/install-deps.sh --tests";
    const ProgramResult source = gst.frame({}, scratch / "in.raw");
    ASSERT_EQ(source.exitCode, 0) << source.err;
  }
  ScratchFolder scratch;
  GstLaunch gst{scratch.path()};
};

TEST_F(Gstreamer, AFrameOfVideotestsrcIsTheRenderersForEverySettingInRange) {
  int checked = 0;
  for (const Setting& setting : settingsTable()) {
    if (!inZeroToOne(setting.values)) continue;  // past the properties' range: see the next test
    SCOPED_TRACE(setting.name);
    const ProgramResult run = gst.frame(element(setting.values), scratch / "filtered.raw");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Frame> filtered = readRawFrames(scratch / "filtered.raw", kWidth, kHeight);
    ASSERT_EQ(filtered.size(), 1u);
    const Frame rendered = rendererOnRaw(scratch / "in.raw", setting.rendererOptions, scratch.path());
    EXPECT_TRUE(filtered[0] == rendered) << differenceOf(filtered[0], rendered);
    ++checked;
  }
  EXPECT_GE(checked, 3);  // the defaults, and settings that move pixels
}

TEST_F(Gstreamer, AValuePastTheRangeIsRefusedWithAWarningAndTheDefaultKept) {
  const ProgramResult run = gst.frame({"frei0r-filter-kz-tesselon", "rotation=1.5", "horizontal-scale=0.75"},
                                      scratch / "filtered.raw");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("out of range for property 'rotation'"), std::string::npos) << run.err;
  const std::vector<Frame> filtered = readRawFrames(scratch / "filtered.raw", kWidth, kHeight);
  ASSERT_EQ(filtered.size(), 1u);
  const Frame unturned = rendererOnRaw(scratch / "in.raw", {"--horizontal-scale", "50"}, scratch.path());
  EXPECT_TRUE(filtered[0] == unturned) << differenceOf(filtered[0], unturned);
}

}  // namespace
}  // namespace tesselon::testing
