// The filter in the real libobs: frames of every format it takes, from a source of the test's own
// and from OBS's own media source, against tesselon-render at 8 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "obs/yuv_frames.h"
#include "tests/obs/obs_session.h"
#include "tests/obs/renderer_reference.h"

namespace tesselon::obs_testing {
namespace {

class ObsFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(startObs(&why)) << why;
  }
};

// An RGBA picture with detail in every channel: gradients, a checkerboard, hashed noise, and
// (when translucent) an alpha ramp and a transparent corner.
std::vector<uint8_t> testPicture(uint32_t width, uint32_t height, bool translucent) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      const uint32_t hash = (x * 2654435761u) ^ (y * 40503u + 12345u);
      p[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
      p[1] = static_cast<uint8_t>(((x / 7 + y / 7) % 2) ? 220 : 30);
      p[2] = static_cast<uint8_t>((hash >> 13) & 0xFF);
      p[3] = 255;
      if (translucent) {
        p[3] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
        if (x < width / 5 && y < height / 5) p[3] = 0;
      }
    }
  }
  return rgba;
}

Planes packedFrame(video_format format, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  Planes planes = emptyPlanes(format, width, height);
  planes.planes[0] = format == VIDEO_FORMAT_RGBA ? rgba : swappedRedBlue(rgba);
  return planes;
}

// How many bytes differ, and the first one, for a readable failure.
std::string difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, uint32_t width) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  size_t count = 0;
  size_t first = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i] && count++ == 0) first = i;
  }
  if (count == 0) return "";
  const size_t pixel = first / 4;
  return std::to_string(count) + " bytes differ, the first at (" + std::to_string(pixel % width) + ", " +
         std::to_string(pixel / width) + ") channel " + std::to_string(first % 4) + ": " +
         std::to_string(got[first]) + " instead of " + std::to_string(want[first]);
}

// The same, over the pixels that want shows opaque: where OBS draws a frame's bytes unchanged.
std::string opaqueDifference(std::vector<uint8_t> got, std::vector<uint8_t> want, uint32_t width) {
  if (got.size() != want.size()) return difference(got, want, width);
  for (size_t i = 0; i < want.size(); i += 4) {
    if (want[i + 3] != 255) {
      for (size_t c = 0; c < 4; ++c) got[i + c] = want[i + c] = 0;
    }
  }
  return difference(got, want, width);
}

struct Setting {
  const char* name;
  uint32_t width, height;
  const char* json;  // the filter's settings; draft-when-late is off in every case
};

// Odd and even sizes; defaults, turned, mirrored and cut tiles, drafts, and values beyond the
// valid ranges, which the filter holds at the ends as tesselon-render takes them.
const Setting kSettings[] = {
    {"defaults", 161, 91, R"({})"},
    {"turned and mirrored", 200, 113,
     R"({"tile-size": 23.5, "rotation": 30, "horizontal-scale": -80, "vertical-scale": 65})"},
    {"draft without cuts", 77, 203, R"({"draft": true, "rotation": -45, "vertical-scale": 150, "cut-tiles": false})"},
    {"small tiles shrunk", 128, 72, R"({"tile-size": 4, "horizontal-scale": 40, "vertical-scale": 40})"},
};

std::string withoutLateDrafts(const std::string& json) {
  return json == "{}" ? R"({"draft-when-late": false})" : json.substr(0, json.size() - 1) + R"(, "draft-when-late": false})";
}

TEST_F(ObsFilter, PackedFramesAreTheRenderersBytes) {
  for (const Setting& setting : kSettings) {
    for (const video_format format : {VIDEO_FORMAT_RGBA, VIDEO_FORMAT_BGRA}) {
      SCOPED_TRACE(std::string(setting.name) + ", " + get_video_format_name(format));
      const std::vector<uint8_t> picture = testPicture(setting.width, setting.height, true);
      const std::vector<uint8_t> expectedRgba = renderedByRenderer(picture, setting.width, setting.height, setting.json);
      ASSERT_FALSE(expectedRgba.empty());
      const std::vector<uint8_t> expected = format == VIDEO_FORMAT_BGRA ? swappedRedBlue(expectedRgba) : expectedRgba;

      Canvas canvas(setting.width, setting.height);
      FrameSource source;
      const Shown shown(source.source());
      // OBS's own drawing of the renderer's bytes, to compare the filter's drawn output with.
      source.show(packedFrame(format, setting.width, setting.height, expectedRgba));
      const std::vector<uint8_t> drawnExpected = canvas.nextFrame(3);
      EXPECT_EQ(opaqueDifference(drawnExpected, swappedRedBlue(expectedRgba), setting.width), "");

      const TileFilter filter(source.source(), withoutLateDrafts(setting.json));
      Probe probe(source.source());
      const Planes filtered = probe.capture([&] { source.show(packedFrame(format, setting.width, setting.height, picture)); });
      ASSERT_EQ(filtered.planes.size(), 1u) << "no frame reached the probe";
      EXPECT_EQ(filtered.format, format);
      EXPECT_EQ(difference(filtered.planes[0], expected, setting.width), "");
      const std::vector<uint8_t> drawn = canvas.nextFrame(3);
      EXPECT_EQ(difference(drawn, drawnExpected, setting.width), "");
    }
  }
}

}  // namespace
}  // namespace tesselon::obs_testing
