// The filter's conversion of OBS's YUV frames to RGBA and back, against the ffmpeg program's
// scale filter asked for the same matrix, range and conversion: byte for byte both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "obs/yuv_frames.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/program_runner.h"

namespace tesselon::obs {
namespace {

// One pixel format under both its OBS and its ffmpeg name, with the plane sizes that frameOf uses
// to lay out its buffer. The plane order has to be that of ffmpeg's rawvideo, since whole buffers
// are compared.
struct Layout {
  video_format format;
  const char* ffmpegName;
  // Bytes of each plane's row and its rows, at width w and height h.
  std::vector<std::pair<uint32_t, uint32_t>> (*planes)(uint32_t w, uint32_t h);
};

// Rounds up, so an odd last column or row still has a chroma sample: 33 gives 17 and 17 gives 9.
uint32_t half(uint32_t n) { return (n + 1) / 2; }

// Row sizes are in bytes, not samples. At width 33, NV12's second plane has 17 interleaved chroma
// pairs, 34 bytes a row, and the packed 4:2:2 formats spend four bytes on every two pixels, 68
// bytes a row. The refusal test relies on the first entry for its otherwise valid frame.
const Layout kLayouts[] = {
    {VIDEO_FORMAT_I420, "yuv420p", [](uint32_t w, uint32_t h) {
       return std::vector<std::pair<uint32_t, uint32_t>>{{w, h}, {half(w), half(h)}, {half(w), half(h)}};
     }},
    {VIDEO_FORMAT_NV12, "nv12",
     [](uint32_t w, uint32_t h) { return std::vector<std::pair<uint32_t, uint32_t>>{{w, h}, {half(w) * 2, half(h)}}; }},
    {VIDEO_FORMAT_I444, "yuv444p",
     [](uint32_t w, uint32_t h) { return std::vector<std::pair<uint32_t, uint32_t>>{{w, h}, {w, h}, {w, h}}; }},
    {VIDEO_FORMAT_I422, "yuv422p", [](uint32_t w, uint32_t h) {
       return std::vector<std::pair<uint32_t, uint32_t>>{{w, h}, {half(w), h}, {half(w), h}};
     }},
    {VIDEO_FORMAT_YUY2, "yuyv422",
     [](uint32_t w, uint32_t h) { return std::vector<std::pair<uint32_t, uint32_t>>{{half(w) * 4, h}}; }},
    {VIDEO_FORMAT_UYVY, "uyvy422",
     [](uint32_t w, uint32_t h) { return std::vector<std::pair<uint32_t, uint32_t>>{{half(w) * 4, h}}; }},
};

// The planes one after the other, as ffmpeg's rawvideo lays them out.
struct Frame {
  std::vector<uint8_t> bytes;
  // Its data pointers point into bytes, so bytes must not be resized once they are set, and a
  // copied Frame would still point into the original's buffer.
  FramePlanes planes;
};

// Returns a zero-filled frame with its planes described. Returning it by value is sound because
// moving a vector keeps its buffer, and with it the plane pointers.
Frame frameOf(const Layout& layout, uint32_t width, uint32_t height, bool fullRange, YuvMatrix matrix) {
  Frame frame;
  size_t total = 0;
  // The total is needed first: the buffer gets its final size before any pointer into it is taken.
  for (const auto& [row, rows] : layout.planes(width, height)) total += static_cast<size_t>(row) * rows;
  frame.bytes.resize(total);
  frame.planes.format = layout.format;
  frame.planes.width = width;
  frame.planes.height = height;
  frame.planes.fullRange = fullRange;
  frame.planes.matrix = matrix;
  size_t offset = 0;
  int p = 0;
  for (const auto& [row, rows] : layout.planes(width, height)) {
    // Planes follow each other without gaps. For I420 at 33x17 they start at 0, 561 and 714, in a
    // buffer of 867 bytes.
    frame.planes.data[p] = frame.bytes.data() + offset;
    frame.planes.linesize[p] = row;
    offset += static_cast<size_t>(row) * rows;
    ++p;
  }
  return frame;
}

std::string ffmpegMatrix(YuvMatrix matrix) { return matrix == YuvMatrix::Bt601 ? "bt601" : "bt709"; }

// ffmpeg converting a raw frame of one pixel format into another with swscale's conversion
// asked for as the filter asks for it.
std::vector<uint8_t> ffmpegConverted(const std::vector<uint8_t>& in, const std::string& from, const std::string& to,
                                     uint32_t width, uint32_t height, bool fullRange, YuvMatrix matrix) {
  testing::ScratchFolder folder;
  testing::writeBytes(folder / "in.raw", in);
  const std::string range = fullRange ? "pc" : "tv";
  // One side is always RGBA at full range; the matrix and the range under test describe the YUV
  // side, which is the input when converting to RGBA and the output otherwise. Limited-range
  // BT.601 to RGBA thus begins "scale=in_color_matrix=bt601:in_range=tv:out_range=pc".
  const bool toRgb = to == "rgba";
  const std::string scale = "scale=" + std::string(toRgb ? "in_color_matrix=" : "out_color_matrix=") +
                            ffmpegMatrix(matrix) + (toRgb ? ":in_range=" : ":out_range=") + range +
                            (toRgb ? ":out_range=pc" : ":in_range=pc") +
                            ":flags=bilinear+accurate_rnd+full_chroma_int+full_chroma_inp+bitexact,format=" + to;
  const testing::ProgramResult result = testing::runProgram(
      TESSELON_FFMPEG, {"-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt", from, "-s",
                        std::to_string(width) + "x" + std::to_string(height), "-i", (folder / "in.raw").string(),
                        "-vf", scale, "-f", "rawvideo", "-y", (folder / "out.raw").string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return testing::readBytes(folder / "out.raw");
}

TEST(ObsYuvFrames, ConversionsAreFfmpegsBytesBothWays) {
  constexpr uint32_t kWidth = 33;
  constexpr uint32_t kHeight = 17;  // odd: chroma rounded up at both edges
  for (const Layout& layout : kLayouts) {
    for (const bool fullRange : {false, true}) {
      for (const YuvMatrix matrix : {YuvMatrix::Bt601, YuvMatrix::Bt709}) {
        SCOPED_TRACE(std::string(layout.ffmpegName) + (fullRange ? " full" : " limited") + " " + ffmpegMatrix(matrix));
        Frame frame = frameOf(layout, kWidth, kHeight, fullRange, matrix);
        // A fixed scrambled pattern, the same on every run, so a mismatch can be reproduced. Byte
        // 0 is 0 and byte 1 is 188.
        for (size_t i = 0; i < frame.bytes.size(); ++i) frame.bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 9);
        // One object serves both directions, so the second conversion also runs on whatever state
        // the first left in it.
        YuvFrames conversion;
        std::vector<uint8_t> rgba(kWidth * kHeight * 4);
        ASSERT_TRUE(conversion.toRgba(frame.planes, rgba.data()));
        EXPECT_EQ(rgba, ffmpegConverted(frame.bytes, layout.ffmpegName, "rgba", kWidth, kHeight, fullRange, matrix));

        // Fresh pixels replace the first conversion's output, so the way back is checked on its
        // own input, with varying alpha, and doesn't depend on the result of the way there.
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i * 40503u) >> 5);
        Frame back = frameOf(layout, kWidth, kHeight, fullRange, matrix);
        ASSERT_TRUE(conversion.fromRgba(rgba.data(), back.planes));
        // Compares the whole buffer, chroma of the odd last column and row included.
        EXPECT_EQ(back.bytes, ffmpegConverted(rgba, "rgba", layout.ffmpegName, kWidth, kHeight, fullRange, matrix));
      }
    }
  }
}

TEST(ObsYuvFrames, FormatsWithoutAConversionAreRefused) {
  for (const video_format format : {VIDEO_FORMAT_NONE, VIDEO_FORMAT_AYUV, VIDEO_FORMAT_RGBA, VIDEO_FORMAT_BGRA}) {
    EXPECT_FALSE(YuvFrames::converts(format)) << get_video_format_name(format);
    Frame frame = frameOf(kLayouts[0], 8, 8, true, YuvMatrix::Bt709);
    // Only the format is changed on a well-formed I420 frame, so size, pointers and line sizes
    // can't be the reason for the refusal. Both directions must agree with converts().
    frame.planes.format = format;
    std::vector<uint8_t> rgba(8 * 8 * 4);
    YuvFrames conversion;
    EXPECT_FALSE(conversion.toRgba(frame.planes, rgba.data()));
    EXPECT_FALSE(conversion.fromRgba(rgba.data(), frame.planes));
  }
}

}  // namespace
}  // namespace tesselon::obs
