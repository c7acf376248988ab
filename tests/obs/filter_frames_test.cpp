// The filter in the real libobs: frames of every format it takes, from a source of the test's own
// and from OBS's own media source, against tesselon-render at 8 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// OpenImageIO's headers before libobs's, whose SIMD emulation clashes with the intrinsics
// headers included after it.
#include "tests/support/image_fixtures.h"
#include "tests/support/program_runner.h"
//
#include "obs/tile_filter.h"
#include "obs/yuv_frames.h"
#include "tests/obs/obs_session.h"
#include "tests/obs/renderer_reference.h"

namespace tesselon::obs_testing {
namespace {

// libobs shut down after the last test, while the X display it uses is still open.
class ObsShutdown : public ::testing::Environment {
 public:
  void TearDown() override { stopObs(); }
};
const ::testing::Environment* const kObsShutdown = ::testing::AddGlobalTestEnvironment(new ObsShutdown);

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

// A frame with something drawn on it: the canvas is black until a source is drawn.
bool drawnOn(const std::vector<uint8_t>& frame) {
  return std::any_of(frame.begin(), frame.end(), [](uint8_t byte) { return byte != 0; });
}

struct Setting {
  const char* name;
  uint32_t width, height;
  const char* json;  // the filter's settings; draft-when-late is off in every case
  const char* rendererJson = nullptr;  // the renderer's values where they differ (held values)
  bool flip = false;                   // the frame handed over upside down, to be shown flipped
};

// Odd and even sizes; defaults, turned, mirrored and cut tiles, drafts, and values beyond the
// valid ranges, which the filter holds at the ends as tesselon-render takes them.
const Setting kSettings[] = {
    {"defaults", 161, 91, R"({})"},
    {"turned and mirrored", 200, 113,
     R"({"tile-size": 23.5, "rotation": 30, "horizontal-scale": -80, "vertical-scale": 65})"},
    {"draft without cuts", 77, 203, R"({"draft": true, "rotation": -45, "vertical-scale": 150, "cut-tiles": false})"},
    {"small tiles shrunk", 128, 72, R"({"tile-size": 4, "horizontal-scale": 40, "vertical-scale": 40})"},
    {"beyond the valid ranges", 96, 61, R"({"tile-size": 500, "horizontal-scale": -5000, "rotation": 100000})",
     R"({"tile-size": 200, "horizontal-scale": -2000, "rotation": 32767.9999847412109375})"},
    {"shown upside down", 150, 85, R"({"rotation": 20, "tile-size": 15})", nullptr, true},
};

std::vector<uint8_t> upsideDown(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
  std::vector<uint8_t> flipped(pixels.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (uint32_t y = 0; y < height; ++y) std::memcpy(&flipped[(height - 1 - y) * row], &pixels[y * row], row);
  return flipped;
}

// What the renderer makes of the picture a setting's frame shows; for a frame handed over upside
// down, the rows as they lie in the frame.
std::vector<uint8_t> expectedFor(const Setting& setting, const std::vector<uint8_t>& picture) {
  const char* json = setting.rendererJson != nullptr ? setting.rendererJson : setting.json;
  if (!setting.flip) return renderedByRenderer(picture, setting.width, setting.height, json);
  return upsideDown(renderedByRenderer(upsideDown(picture, setting.width, setting.height), setting.width, setting.height, json),
                    setting.width, setting.height);
}

std::string withoutLateDrafts(const std::string& json) {
  return json == "{}" ? R"({"draft-when-late": false})" : json.substr(0, json.size() - 1) + R"(, "draft-when-late": false})";
}

TEST_F(ObsFilter, PackedFramesAreTheRenderersBytes) {
  for (const Setting& setting : kSettings) {
    for (const video_format format : {VIDEO_FORMAT_RGBA, VIDEO_FORMAT_BGRA}) {
      SCOPED_TRACE(std::string(setting.name) + ", " + get_video_format_name(format));
      const std::vector<uint8_t> picture = testPicture(setting.width, setting.height, true);
      const std::vector<uint8_t> expectedRgba = expectedFor(setting, picture);
      ASSERT_FALSE(expectedRgba.empty());
      const std::vector<uint8_t> expected = format == VIDEO_FORMAT_BGRA ? swappedRedBlue(expectedRgba) : expectedRgba;

      Canvas canvas(setting.width, setting.height);
      FrameSource source;
      const Shown shown(source.source());
      // OBS's own drawing of the renderer's bytes, to compare the filter's drawn output with.
      source.show(packedFrame(format, setting.width, setting.height, expectedRgba), setting.flip);
      const std::vector<uint8_t> drawnExpected = canvas.nextFrame(3);
      const std::vector<uint8_t> shownExpected = setting.flip ? upsideDown(expectedRgba, setting.width, setting.height) : expectedRgba;
      EXPECT_EQ(opaqueDifference(drawnExpected, swappedRedBlue(shownExpected), setting.width), "");

      const TileFilter filter(source.source(), withoutLateDrafts(setting.json));
      Probe probe(source.source());
      const Planes filtered =
          probe.capture([&] { source.show(packedFrame(format, setting.width, setting.height, picture), setting.flip); });
      ASSERT_EQ(filtered.planes.size(), 1u) << "no frame reached the probe";
      EXPECT_EQ(filtered.format, format);
      EXPECT_EQ(difference(filtered.planes[0], expected, setting.width), "");
      const std::vector<uint8_t> drawn = canvas.nextFrame(3);
      EXPECT_EQ(difference(drawn, drawnExpected, setting.width), "");
    }
  }
}

// BGRX's fourth byte is not alpha: the filter renders the picture as opaque BGRA, whatever the
// byte holds, and OBS ignores the byte it writes there.
TEST_F(ObsFilter, BgrxFramesAreRenderedOpaque) {
  const Setting& setting = kSettings[1];
  std::vector<uint8_t> picture = testPicture(setting.width, setting.height, true);  // alpha as noise
  std::vector<uint8_t> opaque = picture;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  std::vector<uint8_t> expected = swappedRedBlue(expectedFor(setting, opaque));
  Canvas canvas(setting.width, setting.height);
  FrameSource source;
  const Shown shown(source.source());
  const TileFilter filter(source.source(), withoutLateDrafts(setting.json));
  Probe probe(source.source());
  Planes frame = emptyPlanes(VIDEO_FORMAT_BGRX, setting.width, setting.height);
  frame.planes[0] = swappedRedBlue(picture);
  const Planes filtered = probe.capture([&] { source.show(frame); });
  ASSERT_EQ(filtered.planes.size(), 1u) << "no frame reached the probe";
  EXPECT_EQ(filtered.format, VIDEO_FORMAT_BGRX);
  EXPECT_EQ(difference(filtered.planes[0], expected, setting.width), "");
}

// Opaque blocks of flat colour, 32 pixels a side: most of a render of it is flat, where the
// loss of a YUV round trip is the format's alone.
std::vector<uint8_t> blockPicture(uint32_t width, uint32_t height) {
  static const uint8_t kColours[][3] = {{200, 40, 40}, {40, 180, 60}, {30, 60, 210}, {230, 220, 90},
                                        {120, 120, 120}, {250, 250, 250}, {20, 20, 20}, {180, 90, 200}};
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* colour = kColours[(x / 32 + 3 * (y / 32)) % 8];
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = colour[0];
      p[1] = colour[1];
      p[2] = colour[2];
      p[3] = 255;
    }
  }
  return rgba;
}

// The largest difference of a colour channel between got (BGRA) and want (RGBA) over the
// pixels whose 7 x 7 neighbourhood in want is one opaque colour (chroma shared by two pixels,
// interpolated from its neighbours, reaches three pixels), and how many there are.
std::pair<int, size_t> flatAreaDifference(const std::vector<uint8_t>& gotBgra, const std::vector<uint8_t>& want,
                                          uint32_t width, uint32_t height) {
  auto pixel = [&](uint32_t x, uint32_t y) {
    uint32_t value;
    std::memcpy(&value, &want[(static_cast<size_t>(y) * width + x) * 4], 4);
    return value;
  };
  int largest = 0;
  size_t flat = 0;
  for (uint32_t y = 3; y + 3 < height; ++y) {
    for (uint32_t x = 3; x + 3 < width; ++x) {
      const uint32_t centre = pixel(x, y);
      if ((centre >> 24) != 255) continue;
      bool same = true;
      for (uint32_t v = y - 3; v <= y + 3 && same; ++v) {
        for (uint32_t u = x - 3; u <= x + 3 && same; ++u) same = pixel(u, v) == centre;
      }
      if (!same) continue;
      ++flat;
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(gotBgra[i + 2 - c] - want[i + c]));
    }
  }
  return {largest, flat};
}

// The YUV formats a camera or a movie hands over: converted to RGBA, rendered, and converted
// back in the frame's own planes. OBS's own conversion shows the result; in flat areas it is the
// renderer's render of the converted frame within kYuvTolerance levels.
constexpr int kYuvTolerance = 1;
constexpr const char* kYuvSettings = R"({"tile-size": 30, "rotation": 12, "horizontal-scale": 90, "draft-when-late": false})";

TEST_F(ObsFilter, YuvFramesAreTheRenderersWithinTheFormatsLossInFlatAreas) {
  constexpr uint32_t kWidth = 237;
  constexpr uint32_t kHeight = 133;
  const std::string settings = kYuvSettings;
  for (const video_format format :
       {VIDEO_FORMAT_I420, VIDEO_FORMAT_NV12, VIDEO_FORMAT_I444, VIDEO_FORMAT_I422, VIDEO_FORMAT_YUY2, VIDEO_FORMAT_UYVY}) {
    for (const bool fullRange : {false, true}) {
      SCOPED_TRACE(std::string(get_video_format_name(format)) + (fullRange ? " full range" : " limited range"));
      Planes frame = emptyPlanes(format, kWidth, kHeight);
      frame.fullRange = fullRange;
      obs::FramePlanes planes;
      planes.format = format;
      planes.width = kWidth;
      planes.height = kHeight;
      planes.fullRange = fullRange;
      planes.matrix = obs::YuvMatrix::Bt709;  // what the frame source declares
      for (size_t p = 0; p < frame.planes.size(); ++p) {
        planes.data[p] = frame.planes[p].data();
        planes.linesize[p] = frame.rowBytes[p];
      }
      obs::YuvFrames conversion;
      std::vector<uint8_t> input(static_cast<size_t>(kWidth) * kHeight * 4);
      ASSERT_TRUE(conversion.fromRgba(blockPicture(kWidth, kHeight).data(), planes));
      ASSERT_TRUE(conversion.toRgba(planes, input.data()));
      const std::vector<uint8_t> expected = renderedByRenderer(input, kWidth, kHeight, settings);
      ASSERT_FALSE(expected.empty());

      Canvas canvas(kWidth, kHeight);
      FrameSource source;
      const Shown shown(source.source());
      const TileFilter filter(source.source(), settings);
      Probe probe(source.source());
      const Planes filtered = probe.capture([&] { source.show(frame); });
      ASSERT_EQ(filtered.planes.size(), frame.planes.size()) << "no frame reached the probe";
      EXPECT_EQ(filtered.format, format);
      EXPECT_NE(filtered.planes, frame.planes);
      const auto [largest, flat] = flatAreaDifference(canvas.nextFrame(3), expected, kWidth, kHeight);
      EXPECT_GT(flat, kWidth * kHeight / 8);
      EXPECT_LE(largest, kYuvTolerance);
    }
  }
}

// Synchronous sources are read back, rendered and drawn: the same bytes as the renderer's, as
// OBS draws them, for a picture source of the test's own and for a scene holding a frame source.
TEST_F(ObsFilter, SynchronousSourcesAreTheRenderersBytes) {
  for (const Setting& setting : kSettings) {
    if (setting.flip) continue;  // only frames are handed over upside down
    SCOPED_TRACE(setting.name);
    const std::vector<uint8_t> picture = testPicture(setting.width, setting.height, true);
    const std::vector<uint8_t> expected = expectedFor(setting, picture);
    ASSERT_FALSE(expected.empty());
    Canvas canvas(setting.width, setting.height);
    std::vector<uint8_t> drawnExpected;
    {
      PictureSource reference(setting.width, setting.height, swappedRedBlue(expected));
      const Shown shown(reference.source());
      drawnExpected = canvas.frameWhere(3, [&](const std::vector<uint8_t>& frame) {
        return opaqueDifference(frame, swappedRedBlue(expected), setting.width).empty();
      });
    }
    EXPECT_EQ(opaqueDifference(drawnExpected, swappedRedBlue(expected), setting.width), "");
    PictureSource source(setting.width, setting.height, swappedRedBlue(picture));
    const TileFilter filter(source.source(), withoutLateDrafts(setting.json));
    const Shown shown(source.source());
    const std::vector<uint8_t> drawn =
        canvas.frameWhere(3, [&](const std::vector<uint8_t>& frame) { return frame == drawnExpected; });
    EXPECT_EQ(difference(drawn, drawnExpected, setting.width), "");
  }

  // A scene is drawn by OBS itself (in linear light, not exactly the frame's bytes): the filter
  // renders what the scene draws, read back here without the filter. A scene is as large as the
  // canvas, so this frame's size is one the canvas takes as it is.
  const Setting& setting = kSettings[3];
  ASSERT_EQ(setting.width % 8 + setting.height % 8, 0u);
  Canvas canvas(setting.width, setting.height);
  FrameSource frames;
  obs_scene_t* scene = obs_scene_create_private("scene");
  obs_scene_add(scene, frames.source());
  {
    const Shown shown(obs_scene_get_source(scene));
    frames.show(packedFrame(VIDEO_FORMAT_BGRA, setting.width, setting.height, testPicture(setting.width, setting.height, false)));
    const std::vector<uint8_t> drawn = swappedRedBlue(canvas.frameWhere(3, drawnOn));
    const std::vector<uint8_t> expected = renderedByRenderer(drawn, setting.width, setting.height, setting.json);
    const TileFilter filter(obs_scene_get_source(scene), withoutLateDrafts(setting.json));
    const std::vector<uint8_t> filtered = canvas.frameWhere(3, [&](const std::vector<uint8_t>& frame) {
      return opaqueDifference(frame, swappedRedBlue(expected), setting.width).empty();
    });
    EXPECT_EQ(opaqueDifference(filtered, swappedRedBlue(expected), setting.width), "");
  }
  obs_scene_release(scene);
}

// A movie made by ffmpeg from raw frames, repeated so that OBS's media source keeps handing them
// over while it loops.
std::string movieOf(const testing::ScratchFolder& folder, const std::string& name, const std::vector<uint8_t>& raw,
                    const std::string& pixelFormat, uint32_t width, uint32_t height, const std::vector<std::string>& codec) {
  testing::writeBytes(folder / "frame.raw", raw);
  std::vector<std::string> arguments = {"-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", pixelFormat,
                                        "-s", std::to_string(width) + "x" + std::to_string(height), "-r", "30",
                                        "-stream_loop", "29", "-i", (folder / "frame.raw").string()};
  arguments.insert(arguments.end(), codec.begin(), codec.end());
  const std::string path = (folder / name).string();
  arguments.push_back(path);
  const testing::ProgramResult result = testing::runProgram(TESSELON_FFMPEG, arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return path;
}

// OBS's own media source on a movie, with the filter and the probe after it.
class MediaSource {
 public:
  explicit MediaSource(const std::string& path) {
    obs_data_t* settings = obs_data_create();
    obs_data_set_string(settings, "local_file", path.c_str());
    obs_data_set_bool(settings, "is_local_file", true);
    obs_data_set_bool(settings, "looping", true);
    obs_data_set_bool(settings, "hw_decode", false);
    source_ = obs_source_create("ffmpeg_source", "movie", settings, nullptr);
    obs_data_release(settings);
  }
  ~MediaSource() { obs_source_release(source_); }
  obs_source_t* source() const { return source_; }

 private:
  obs_source_t* source_;
};

TEST_F(ObsFilter, MoviesThroughObsMediaSourceAreTheRenderers) {
  const Setting& setting = kSettings[1];
  const std::string settings = withoutLateDrafts(setting.json);
  testing::ScratchFolder folder;

  // PNG frames in a Matroska file come out as RGBA: the renderer's bytes exactly.
  const std::vector<uint8_t> picture = testPicture(setting.width, setting.height, true);
  const std::vector<uint8_t> expected = expectedFor(setting, picture);
  {
    Canvas canvas(setting.width, setting.height);
    MediaSource movie(movieOf(folder, "rgba.mkv", picture, "rgba", setting.width, setting.height, {"-c:v", "png"}));
    const Shown shown(movie.source());
    const TileFilter filter(movie.source(), settings);
    Probe probe(movie.source());
    const Planes filtered = probe.capture([] {});
    ASSERT_EQ(filtered.planes.size(), 1u) << "no frame reached the probe";
    EXPECT_EQ(filtered.format, VIDEO_FORMAT_RGBA);
    EXPECT_EQ(difference(filtered.planes[0], expected, setting.width), "");
    EXPECT_EQ(opaqueDifference(canvas.nextFrame(3), swappedRedBlue(expected), setting.width), "");
  }

  // Lossless 4:2:0 (Ut Video), tagged BT.709 limited range: I420 frames, as a camera's.
  constexpr uint32_t kWidth = 236;
  constexpr uint32_t kHeight = 132;
  Planes frame = emptyPlanes(VIDEO_FORMAT_I420, kWidth, kHeight);
  obs::FramePlanes planes;
  planes.format = VIDEO_FORMAT_I420;
  planes.width = kWidth;
  planes.height = kHeight;
  planes.fullRange = false;
  planes.matrix = obs::YuvMatrix::Bt709;
  std::vector<uint8_t> raw;
  for (size_t p = 0; p < frame.planes.size(); ++p) {
    planes.data[p] = frame.planes[p].data();
    planes.linesize[p] = frame.rowBytes[p];
  }
  obs::YuvFrames conversion;
  ASSERT_TRUE(conversion.fromRgba(blockPicture(kWidth, kHeight).data(), planes));
  for (const auto& plane : frame.planes) raw.insert(raw.end(), plane.begin(), plane.end());
  std::vector<uint8_t> input(static_cast<size_t>(kWidth) * kHeight * 4);
  ASSERT_TRUE(conversion.toRgba(planes, input.data()));
  const std::vector<uint8_t> expectedYuv = renderedByRenderer(input, kWidth, kHeight, kYuvSettings);
  Canvas canvas(kWidth, kHeight);
  MediaSource movie(movieOf(folder, "i420.mkv", raw, "yuv420p", kWidth, kHeight,
                            {"-c:v", "utvideo", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                             "bt709", "-color_range", "tv"}));
  const Shown shown(movie.source());
  const TileFilter filter(movie.source(), kYuvSettings);
  Probe probe(movie.source());
  const Planes filtered = probe.capture([] {});
  ASSERT_EQ(filtered.planes.size(), 3u) << "no frame reached the probe";
  EXPECT_EQ(filtered.format, VIDEO_FORMAT_I420);
  const auto [largest, flat] = flatAreaDifference(canvas.nextFrame(3), expectedYuv, kWidth, kHeight);
  EXPECT_GT(flat, kWidth * kHeight / 8);
  EXPECT_LE(largest, kYuvTolerance);
}

// What the filter does with frames it cannot render: it hands them back as they are, and says
// so in OBS's log once. A zero-sized frame, which OBS's sources do not hand over, is given to
// the filter's callback directly (the filter's code as linked here, not the module's copy).
TEST_F(ObsFilter, FramesItCannotRenderPassThroughUnchanged) {
  Canvas canvas(64, 64);
  const obs_source_info info = obs::tileFilterInfo();
  obs_data_t* settings = obs_data_create();
  info.get_defaults(settings);
  void* direct = info.create(settings, nullptr);
  obs_data_release(settings);
  ASSERT_NE(direct, nullptr);
  std::vector<uint8_t> pixels(4 * 12, 7);
  for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{0, 12}, {12, 0}, {0, 0}}) {
    obs_source_frame empty{};
    empty.format = VIDEO_FORMAT_RGBA;
    empty.width = width;
    empty.height = height;
    empty.data[0] = pixels.data();
    empty.linesize[0] = width * 4;
    EXPECT_EQ(info.filter_video(direct, &empty), &empty);
  }
  EXPECT_EQ(pixels, std::vector<uint8_t>(4 * 12, 7));
  EXPECT_EQ(info.filter_video(direct, nullptr), nullptr);
  info.destroy(direct);

  // AYUV, which OBS shows but the filter does not convert, through the module in OBS.
  FrameSource source;
  const Shown shown(source.source());
  const TileFilter filter(source.source(), "{}");
  Probe probe(source.source());
  Planes packed = emptyPlanes(VIDEO_FORMAT_AYUV, 16, 9);
  for (size_t i = 0; i < packed.planes[0].size(); ++i) packed.planes[0][i] = static_cast<uint8_t>(i * 7);
  const std::string before = loggedText();
  for (int i = 0; i < 3; ++i) {
    const Planes passed = probe.capture([&] { source.show(packed); });
    ASSERT_EQ(passed.planes.size(), 1u) << "no frame reached the probe";
    EXPECT_EQ(passed.format, VIDEO_FORMAT_AYUV);
    EXPECT_EQ(passed.planes[0], packed.planes[0]);
  }
  std::string logged = loggedText().substr(before.size());
  size_t lines = 0;
  for (size_t at = logged.find("[tesselon-obs]"); at != std::string::npos; at = logged.find("[tesselon-obs]", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << logged;
  EXPECT_NE(logged.find("AYUV"), std::string::npos) << logged;
}

// Once the filter renders behind, with the draft of picture 1 as its first finished frame: shows
// pictures 2, 3 and 4, then 4 again until a frame shows a render the worker finished (however
// long the worker takes on a busy machine), and checks that each frame shows the draft of a
// picture handed over before it, never an older one than the frame before. showDraftOf(i) shows
// picture i and says which picture's draft came back (-1 for none). Returns the newest shown.
template <typename ShowDraftOf>
int draftsShownBehind(ShowDraftOf showDraftOf) {
  constexpr int kLast = 4;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int newest = 1;
  for (int frame = 2; frame <= kLast || (newest == 1 && std::chrono::steady_clock::now() < deadline); ++frame) {
    const int handedOverLast = std::min(frame - 1, kLast);  // the newest picture the worker can have finished
    const int draft = showDraftOf(std::min(frame, kLast));
    if (draft < newest || draft > handedOverLast) {
      ADD_FAILURE() << "frame " << frame << " shows the draft of picture " << draft << ", not one of pictures "
                    << newest << " to " << handedOverLast;
      return newest;
    }
    newest = draft;
    // A pause for the worker; it need not be long enough, since the loop goes on until the
    // worker's render is shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return newest;
}

// With draft-when-late on (the default), a full-quality frame that takes longer than OBS's frame
// time is followed by drafts, and a draft that does too by drafts rendered on a thread of their
// own, each frame showing a finished render of an earlier one; each step is logged once, and
// values that change bring full quality back. With draft-when-late off every frame is rendered
// as chosen.
TEST_F(ObsFilter, LateFramesAreFollowedByDraftsThenByRendersBehind) {
  constexpr uint32_t kWidth = 1280;
  constexpr uint32_t kHeight = 720;
  // One thread: a full frame and a draft are both surely late at 240 frames a second.
  const std::string values = R"("tile-size": 12, "rotation": 30, "horizontal-scale": 70)";
  const std::string settings = "{\"threads\": 1, " + values + "}";
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<std::vector<uint8_t>> drafts;
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> picture = testPicture(kWidth, kHeight, false);
    for (size_t p = 1; p < picture.size(); p += 4) picture[p] = static_cast<uint8_t>(picture[p] + 40 * i);  // green apart
    drafts.push_back(renderedByRenderer(picture, kWidth, kHeight, "{\"draft\": true, " + values + "}"));
    pictures.push_back(std::move(picture));
  }
  const std::vector<uint8_t> full = renderedByRenderer(pictures[0], kWidth, kHeight, settings);
  ASSERT_TRUE(full != drafts[0]);

  const Canvas canvas(kWidth, kHeight, 240);
  FrameSource source;
  TileFilter filter(source.source(), settings);
  Probe probe(source.source());
  const std::string before = loggedText();
  auto shown = [&](int i) {
    const Planes frame = probe.capture([&] { source.show(packedFrame(VIDEO_FORMAT_RGBA, kWidth, kHeight, pictures[i])); });
    return frame.planes.empty() ? std::vector<uint8_t>() : frame.planes[0];
  };
  // Which picture's draft a frame shows; -1 for none.
  auto draftOf = [&](const std::vector<uint8_t>& frame) {
    for (int i = 0; i < 5; ++i) {
      if (frame == drafts[i]) return i;
    }
    return -1;
  };
  EXPECT_TRUE(shown(0) == full);       // late: drafts follow
  EXPECT_EQ(draftOf(shown(1)), 1);     // a late draft: renders behind follow
  const int previous = draftsShownBehind([&](int i) { return draftOf(shown(i)); });
  EXPECT_GT(previous, 1) << "the worker's renders were never shown";
  const std::string logged = loggedText().substr(before.size());
  size_t lines = 0;
  for (size_t at = logged.find("[tesselon-obs]"); at != std::string::npos; at = logged.find("[tesselon-obs]", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u) << logged;
  EXPECT_NE(logged.find("drafts follow"), std::string::npos) << logged;
  EXPECT_NE(logged.find("thread of their own"), std::string::npos) << logged;

  filter.update("{\"threads\": 1, \"draft-when-late\": false, " + values + "}");
  EXPECT_TRUE(shown(0) == full);
  EXPECT_TRUE(shown(0) == full);
}

// YUV frames fall behind the same way, their planes handed to the thread whole: each frame shows
// the converted draft of an earlier picture.
TEST_F(ObsFilter, LateYuvFramesAreRenderedBehindWhole) {
  constexpr uint32_t kWidth = 1280;
  constexpr uint32_t kHeight = 720;
  const std::string values = R"("tile-size": 12, "rotation": 30, "horizontal-scale": 70)";
  obs::YuvFrames conversion;
  auto planesOver = [](Planes& frame) {
    obs::FramePlanes planes;
    planes.format = frame.format;
    planes.width = frame.width;
    planes.height = frame.height;
    planes.fullRange = frame.fullRange;
    planes.matrix = obs::YuvMatrix::Bt709;
    for (size_t p = 0; p < frame.planes.size(); ++p) {
      planes.data[p] = frame.planes[p].data();
      planes.linesize[p] = frame.rowBytes[p];
    }
    return planes;
  };
  std::vector<Planes> inputs;
  std::vector<Planes> drafts;  // what the filter's frame holds for each input, rendered as a draft
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> picture = testPicture(kWidth, kHeight, false);
    for (size_t p = 1; p < picture.size(); p += 4) picture[p] = static_cast<uint8_t>(picture[p] + 40 * i);
    Planes input = emptyPlanes(VIDEO_FORMAT_I420, kWidth, kHeight);
    input.fullRange = false;
    ASSERT_TRUE(conversion.fromRgba(picture.data(), planesOver(input)));
    std::vector<uint8_t> rgba(picture.size());
    ASSERT_TRUE(conversion.toRgba(planesOver(input), rgba.data()));
    const std::vector<uint8_t> draft = renderedByRenderer(rgba, kWidth, kHeight, "{\"draft\": true, " + values + "}");
    Planes output = emptyPlanes(VIDEO_FORMAT_I420, kWidth, kHeight);
    output.fullRange = false;
    ASSERT_TRUE(conversion.fromRgba(draft.data(), planesOver(output)));
    inputs.push_back(std::move(input));
    drafts.push_back(std::move(output));
  }
  const Canvas canvas(kWidth, kHeight, 240);
  FrameSource source;
  const TileFilter filter(source.source(), "{\"threads\": 1, " + values + "}");
  Probe probe(source.source());
  auto draftOf = [&](int i) {
    const Planes frame = probe.capture([&] { source.show(inputs[i]); });
    for (int j = 0; j < 5; ++j) {
      if (frame.planes == drafts[j].planes) return j;
    }
    return -1;
  };
  draftOf(0);                 // full quality, late: drafts follow
  EXPECT_EQ(draftOf(1), 1);   // a late draft: renders behind follow
  EXPECT_GT(draftsShownBehind(draftOf), 1) << "the worker's renders were never shown";
}

// 1920 x 1080: a frame is the renderer's bytes, and a synchronous source's output is what OBS
// draws of the renderer's bytes (OBS's own drawing of a picture that large is 36 bytes a level
// off it on Mesa's llvmpipe, the same with the filter and without).
TEST_F(ObsFilter, LargeFramesAndSourcesAreTheRenderersBytes) {
  constexpr uint32_t kWidth = 1920;
  constexpr uint32_t kHeight = 1080;
  const std::string values = R"("draft": true, "tile-size": 12, "rotation": 30, "horizontal-scale": 70)";
  const std::string settings = "{\"draft-when-late\": false, " + values + "}";
  const std::vector<uint8_t> picture = testPicture(kWidth, kHeight, false);
  const std::vector<uint8_t> expected = renderedByRenderer(picture, kWidth, kHeight, "{" + values + "}");
  Canvas canvas(kWidth, kHeight);
  {
    FrameSource frames;
    const TileFilter filter(frames.source(), settings);
    Probe probe(frames.source());
    const Planes filtered = probe.capture([&] { frames.show(packedFrame(VIDEO_FORMAT_RGBA, kWidth, kHeight, picture)); });
    ASSERT_EQ(filtered.planes.size(), 1u) << "no frame reached the probe";
    EXPECT_EQ(difference(filtered.planes[0], expected, kWidth), "");
  }
  std::vector<uint8_t> drawnExpected;
  {
    PictureSource reference(kWidth, kHeight, swappedRedBlue(expected));
    const Shown shown(reference.source());
    drawnExpected = canvas.frameWhere(10, drawnOn);
  }
  PictureSource source(kWidth, kHeight, swappedRedBlue(picture));
  const TileFilter filter(source.source(), settings);
  const Shown shown(source.source());
  const std::vector<uint8_t> drawn =
      canvas.frameWhere(10, [&](const std::vector<uint8_t>& frame) { return frame == drawnExpected; });
  EXPECT_EQ(difference(drawn, drawnExpected, kWidth), "");
}

}  // namespace
}  // namespace tesselon::obs_testing
