/*
 * Turns images into headerless frames of bytes and back, and moves such frames through file
 * descriptors. One size formula, rawFrameBytes, sets how much is read and how much is written, and
 * the layout's depth selects the byte arrangement in both directions. When reading, next and skip
 * both go through fill, which gathers one whole frame into a buffer kept from frame to frame; only
 * next then decodes it. When writing, the frame is encoded completely in memory before its first
 * byte goes out.
 */
#include "image_io/raw_video.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "image_io/channel_mapping.h"

namespace tesselon {
namespace {

// Built from single bytes, so neither the machine's byte order nor the address's alignment
// matters: bytes 0x34, 0x12 give 0x1234.
uint16_t load16(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }
void store16(uint8_t* b, uint16_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
float loadFloat(const uint8_t* b) {
  const uint32_t bits = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  float v;
  // Copying the bits keeps the float exactly as stored and avoids reading an integer through a
  // float pointer, which the language does not allow.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
void storeFloat(uint8_t* b, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(bits >> (8 * i));
}

// The planes of a float frame in ffmpeg's order.
template <class Byte>
struct FloatPlanes {
  // planesOf fills these by position, so their order here is the order in the file; swapping two
  // would swap channels without a compile error.
  Byte *green, *blue, *red, *alpha;
};
template <class Byte>
FloatPlanes<Byte> planesOf(Byte* bytes, std::size_t pixels) {
  // Four bytes for each float. With 2 pixels a plane is 8 bytes, so green starts at 0, blue at 8,
  // red at 16 and alpha at 24, and the frame ends at 32.
  const std::size_t plane = pixels * 4;
  return {bytes, bytes + plane, bytes + 2 * plane, bytes + 3 * plane};
}

}  // namespace

std::string_view ffmpegPixelFormat(ImageDepth depth) {
  switch (depth) {
    case ImageDepth::Bits8: return "rgba";
    case ImageDepth::Bits16: return "rgba64le";
    case ImageDepth::Float: break;
  }
  return "gbrapf32le";
}

std::size_t rawFrameBytes(const RawVideoLayout& layout) {
  const std::size_t channel = layout.depth == ImageDepth::Bits8 ? 1 : layout.depth == ImageDepth::Bits16 ? 2 : 4;
  // Widened before multiplying, because 65535 x 65535 x 4 is 17179344900, far past 32 bits.
  return std::size_t(layout.width) * std::size_t(layout.height) * 4 * channel;
}

std::string describeLayout(const RawVideoLayout& layout) {
  return "raw " + std::string(ffmpegPixelFormat(layout.depth)) + " frames of " + std::to_string(layout.width) +
         " x " + std::to_string(layout.height);
}

Expected<RawVideoLayout> parseRawSize(std::string_view text, ImageDepth depth) {
  const std::string shown = "\"" + std::string(text) + "\"";
  const std::size_t x = text.find('x');
  // Gives 0 for whatever is not one to five plain digits, so the range test below refuses it along
  // with a real 0. The length limit also keeps n from overflowing. In "10x20x3" the split is at
  // the first x, and "20x3" fails on its second character.
  auto number = [](std::string_view digits) -> int64_t {
    if (digits.empty() || digits.size() > 5) return 0;
    int64_t n = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  if (x == std::string_view::npos) return fail(shown + " is not WIDTHxHEIGHT (such as 1366x768)");
  const int64_t width = number(text.substr(0, x)), height = number(text.substr(x + 1));
  if (width < 1 || width > 65535 || height < 1 || height > 65535) {
    return fail(shown + " is not WIDTHxHEIGHT with each from 1 to 65535 (such as 1366x768)");
  }
  return RawVideoLayout{int32_t(width), int32_t(height), depth};
}

Image imageFromRawFrame(const RawVideoLayout& layout, const uint8_t* bytes) {
  Image image(layout.width, layout.height, layout.depth);
  switch (layout.depth) {
    case ImageDepth::Bits8:
      for (PF_Pixel8& p : image.pixels<PF_Pixel8>()) {
        // The host's pixel starts with alpha, the file's ends with it: bytes 10, 20, 30, 255
        // become {255, 10, 20, 30}.
        p = {bytes[3], bytes[0], bytes[1], bytes[2]};
        bytes += 4;
      }
      break;
    case ImageDepth::Bits16:
      for (PF_Pixel16& p : image.pixels<PF_Pixel16>()) {
        p = {hostFromFile16(load16(bytes + 6)), hostFromFile16(load16(bytes)), hostFromFile16(load16(bytes + 2)),
             hostFromFile16(load16(bytes + 4))};
        bytes += 8;
      }
      break;
    case ImageDepth::Float: {
      const FloatPlanes<const uint8_t> planes = planesOf(bytes, image.pixelCount());
      // A byte offset shared by all four planes: the pixel with index 3 has its samples at offset
      // 12 of each.
      std::size_t at = 0;
      for (PF_PixelFloat& p : image.pixels<PF_PixelFloat>()) {
        p = {loadFloat(planes.alpha + at), loadFloat(planes.red + at), loadFloat(planes.green + at),
             loadFloat(planes.blue + at)};
        at += 4;
      }
      break;
    }
  }
  return image;
}

void rawFrameFromImage(const Image& image, uint8_t* bytes) {
  switch (image.depth()) {
    case ImageDepth::Bits8:
      for (const PF_Pixel8& p : image.pixels<PF_Pixel8>()) {
        bytes[0] = p.red, bytes[1] = p.green, bytes[2] = p.blue, bytes[3] = p.alpha;
        bytes += 4;
      }
      break;
    case ImageDepth::Bits16:
      for (const PF_Pixel16& p : image.pixels<PF_Pixel16>()) {
        // Alpha goes through the same range mapping as the colours, as it does on reading.
        store16(bytes, fileFromHost16(p.red));
        store16(bytes + 2, fileFromHost16(p.green));
        store16(bytes + 4, fileFromHost16(p.blue));
        store16(bytes + 6, fileFromHost16(p.alpha));
        bytes += 8;
      }
      break;
    case ImageDepth::Float: {
      const FloatPlanes<uint8_t> planes = planesOf(bytes, image.pixelCount());
      std::size_t at = 0;
      for (const PF_PixelFloat& p : image.pixels<PF_PixelFloat>()) {
        storeFloat(planes.green + at, p.green);
        storeFloat(planes.blue + at, p.blue);
        storeFloat(planes.red + at, p.red);
        storeFloat(planes.alpha + at, p.alpha);
        at += 4;
      }
      break;
    }
  }
}

RawFrameReader::RawFrameReader(int fd, RawVideoLayout layout, std::string name)
    : fd_(fd), layout_(layout), name_(std::move(name)) {}

// Gives true for a whole frame in buffer_, false if the input ended before the frame's first byte,
// and an error otherwise. Each call overwrites the previous frame's bytes.
Expected<bool> RawFrameReader::fill(int64_t frame) {
  const std::size_t size = rawFrameBytes(layout_);
  // The buffer grows as the bytes arrive (a frame of 65535 x 65535 is 17 GB at 8 bits), so that
  // an input that holds less takes no more memory than it holds, and one that does not fit
  // ends with a message rather than the kernel's kill.
  constexpr std::size_t kFirstPiece = std::size_t(16) << 20;
  std::size_t got = 0;
  while (got < size) {
    if (buffer_.size() <= got) {
      // Doubles what has arrived, from 16 MiB up to the frame's size; the max covers the start,
      // where got is 0. A 40 MiB frame grows through 16, 32 and 40 MiB. The buffer never shrinks,
      // so later frames need no growth.
      const std::size_t grown = std::min(size, std::max(kFirstPiece, got * 2));
      try {
        buffer_.resize(grown);
      } catch (const std::bad_alloc&) {
        return fail(name_ + ": frame " + std::to_string(frame) + ": not enough memory for its " + std::to_string(size) +
                    " bytes (" + describeLayout(layout_) + ")");
      }
    }
    // Never asks past this frame, so the next one's bytes stay in the descriptor. The growth above
    // leaves room for at least one byte, so a result of 0 can only mean the end of the input.
    const ssize_t n = ::read(fd_, buffer_.data() + got, std::min(size, buffer_.size()) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      return fail(name_ + ": frame " + std::to_string(frame) + " cannot be read (" + std::strerror(errno) + ")");
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  if (got == 0) return false;
  if (got < size) {
    return fail(name_ + ": frame " + std::to_string(frame) + " is cut short: the input ended after " +
                std::to_string(got) + " of its " + std::to_string(size) + " bytes (" + describeLayout(layout_) + ")");
  }
  // Counted only once complete, and for skipped frames as well, since skip comes through here.
  ++framesRead_;
  return true;
}

Expected<std::optional<Image>> RawFrameReader::next(int64_t frame) {
  Expected<bool> filled = fill(frame);
  // An error and the end of the input stay distinct: the first is passed on, the second becomes an
  // empty optional.
  if (!filled) return Failure{filled.error()};
  if (!filled.value()) return std::optional<Image>{};
  // The image needs memory besides the buffer, so this can fail even after the frame was read. The
  // frame is by then consumed and counted.
  try {
    return std::optional<Image>{imageFromRawFrame(layout_, buffer_.data())};
  } catch (const std::bad_alloc&) {
    return fail(name_ + ": frame " + std::to_string(frame) + ": not enough memory for its image (" +
                describeLayout(layout_) + ")");
  }
}

// Reads the bytes instead of seeking, since a pipe cannot seek.
Expected<bool> RawFrameReader::skip(int64_t frame) { return fill(frame); }

Status writeRawFrame(int fd, const Image& image, const std::string& name) {
  std::vector<uint8_t> bytes(rawFrameBytes({image.width(), image.height(), image.depth()}));
  rawFrameFromImage(image, bytes.data());
  std::size_t done = 0;
  // A pipe may take only part of the bytes at once; done moves on by what was taken, and an
  // interrupted call is repeated from the same place.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return fail(name + ": closed by the program reading it (broken pipe)");
    if (n < 0) return fail(name + ": cannot be written (" + std::strerror(errno) + ")");
    done += std::size_t(n);
  }
  return success();
}

}  // namespace tesselon
