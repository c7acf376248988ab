#pragma once
// Raw video as ffmpeg's rawvideo format carries it: frames of one size one after another,
// nothing between them. The pixels are RGBA, in the pixel formats ffmpeg names
//   8-bit  rgba        bytes red, green, blue, alpha;
//   16-bit rgba64le    the same as 16-bit little-endian values, 0..65535 (the host's 0..32768
//                      mapped as 16-bit files hold them, channel_mapping.h);
//   float  gbrapf32le  four planes, green, blue, red, alpha, each row after row of 32-bit
//                      little-endian floats, 0..1 (ffmpeg 5.1 has no packed RGBA float format).
// Colour is straight (not multiplied by alpha), as ffmpeg's formats and the host's pixels hold it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image_io/expected.h"
#include "image_io/image.h"

namespace tesselon {

struct RawVideoLayout {
  int32_t width = 0;
  int32_t height = 0;
  ImageDepth depth = ImageDepth::Bits8;
};

// "rgba", "rgba64le" or "gbrapf32le": what ffmpeg's -pix_fmt calls the layout of the depth.
std::string_view ffmpegPixelFormat(ImageDepth depth);
std::size_t rawFrameBytes(const RawVideoLayout& layout);
// "raw rgba64le frames of 1366 x 768", for messages.
std::string describeLayout(const RawVideoLayout& layout);

// "WIDTHxHEIGHT" such as "1366x768", each from 1 to 65535.
Expected<RawVideoLayout> parseRawSize(std::string_view text, ImageDepth depth);

// One frame of bytes (rawFrameBytes of the layout) as an image of the layout. Throws
// std::bad_alloc.
Image imageFromRawFrame(const RawVideoLayout& layout, const uint8_t* bytes);
// The image as one frame of its own size and depth; bytes holds rawFrameBytes of it.
void rawFrameFromImage(const Image& image, uint8_t* bytes);

// Frames read from a file descriptor (a pipe, standard input) until it ends.
class RawFrameReader {
 public:
  // name says what the descriptor is in messages, such as "standard input".
  RawFrameReader(int fd, RawVideoLayout layout, std::string name);

  const RawVideoLayout& layout() const { return layout_; }
  // The next frame, or none when the input ended at a frame's boundary. An input that ends
  // within a frame, or cannot be read, is an error naming the frame (frame is its number in
  // the render): "standard input: frame 7 is cut short: it ended after 1000 of 4196352 bytes ...".
  Expected<std::optional<Image>> next(int64_t frame);
  // Reads past a frame without making an image of it; false at the end of the input.
  Expected<bool> skip(int64_t frame);
  int64_t framesRead() const { return framesRead_; }

 private:
  Expected<bool> fill(int64_t frame);

  int fd_;
  RawVideoLayout layout_;
  std::string name_;
  std::vector<uint8_t> buffer_;
  int64_t framesRead_ = 0;
};

// Writes the image as one raw frame to a file descriptor (a pipe, standard output), all of
// it or an error: "standard output: closed by the program reading it (broken pipe)" when the
// reader has gone (SIGPIPE must be ignored for the write to see it), the system's reason
// otherwise.
Status writeRawFrame(int fd, const Image& image, const std::string& name);

}  // namespace tesselon
