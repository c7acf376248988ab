#pragma once
// A movie's frames, decoded by the ffmpeg program in a child process that hands them over as
// raw frames through a pipe. Frame 0 is the movie's first, as ffmpeg's frame counter n and
// oiiotool's --subimage count them. OpenImageIO, which tells a movie from other files and
// counts its frames, reads movies through ffmpeg's libraries too, but loses the last frames of
// a movie whose decoder holds frames back (H.264 with B-frames: they come out black); the
// ffmpeg program decodes every one.
//
// Frames asked for in order are decoded once, one after another; asking for an earlier frame
// than the last one read starts the decoding again. The decoder starts at the first frame asked
// for, without converting the frames before it.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image_io/expected.h"
#include "image_io/image.h"
#include "image_io/raw_video.h"

namespace tesselon {

// What the ffmpeg program decodes of a movie's first frames, checked before any frame is
// rendered: a container's own count can be wrong (a variable-frame-rate AVI whose header
// counts dropped frames, a Matroska file under another name).
struct MovieDecodeCheck {
  int64_t frames = 0;                 // decoded, at most the number asked for
  std::vector<std::string> messages;  // what the decoder said of faults in them (corrupt data)
};

// Decodes up to `frames` frames and counts them; errors read "PATH: reason" (no ffmpeg, a
// movie it cannot open).
Expected<MovieDecodeCheck> checkMovieDecode(const std::filesystem::path& path, int64_t frames);

// What ffprobe says of a movie's first video stream, for the movies that OpenImageIO does not
// open (image_formats.h).
struct MovieStreamHeader {
  int32_t width = 0, height = 0;
  std::string pixelFormat;  // ffmpeg's name, "yuv420p"
  int bitDepth = 0;         // of the deepest component
  bool alpha = false;
  int64_t frames = 0;  // as the container counts them; 0 when it does not say
};

// Errors read "PATH: reason" (no ffprobe, not a movie ffmpeg reads, no video stream).
Expected<MovieStreamHeader> probeMovie(const std::filesystem::path& path);

class MovieReader {
 public:
  // Frames of width x height (the movie's, as its header gives them) at the depth: 8-bit,
  // 16-bit, or float for movies of more than 8 bits. ffmpeg is looked for on PATH.
  MovieReader(std::filesystem::path path, RawVideoLayout layout);
  ~MovieReader();  // stops the decoder if it runs
  MovieReader(const MovieReader&) = delete;
  MovieReader& operator=(const MovieReader&) = delete;

  // Errors read "PATH: frame F: reason", such as "clip.mp4: frame 12: the movie ends after
  // frame 9".
  Expected<Image> read(int64_t frame);

 private:
  struct Ending {
    bool failed = false;  // the decoder ended with an error
    std::string said;     // the last line it wrote
  };
  Status start(int64_t first);
  // Stops the decoder: one that ended its output is waited for, any other one killed.
  Ending stop(bool atEnd);
  // The decoder's output ended before the frame: why, as an error of the frame.
  Failure ended(int64_t frame, const std::string& readError);

  std::filesystem::path path_;
  RawVideoLayout layout_;
  pid_t pid_ = -1;
  int watched_ = -1;  // the decoder's slot among the children an interrupt stops
  int pipe_ = -1;
  std::FILE* messages_ = nullptr;  // the decoder's standard error
  std::optional<RawFrameReader> frames_;
  int64_t next_ = 0;  // the frame the decoder hands over next
};

}  // namespace tesselon
