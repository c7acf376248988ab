#pragma once
// The real libobs in the test's process: started once on the X display the test runs under, with
// the OpenGL renderer, the filter's module and OBS's ffmpeg plug-in loaded, and sources of the
// test's own: one handing over exact frames in any format (asynchronous), one drawing an exact
// BGRA picture (synchronous), and a probe filter that keeps a copy of every frame the filters
// before it have made.
#include <obs.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tesselon::obs_testing {

// Starts libobs on first use; false (with the reason in *why) when it cannot start.
bool startObs(std::string* why);
// Shuts libobs down if it was started; every source must have been released.
void stopObs();

// One frame's bytes, plane by plane, rows without padding.
struct Planes {
  video_format format = VIDEO_FORMAT_NONE;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<uint8_t>> planes;
  std::vector<uint32_t> rowBytes;
  bool fullRange = true;
};

// The planes and rows of a format at a size (4:2:0 and 4:2:2 chroma rounded up).
Planes emptyPlanes(video_format format, uint32_t width, uint32_t height);

// Every message libobs logged since the session started.
std::string loggedText();

// The canvas: OBS's output, BGRA, read back through the raw video callback. Its size is the
// picture's rounded up to a multiple of 8, as OBS's output leaves the last row or column of an
// odd size unwritten; the frames handed back are the picture's width x height at the top left.
class Canvas {
 public:
  Canvas(uint32_t width, uint32_t height, uint32_t fps = 30);
  ~Canvas();
  // The next frame the canvas renders after this call and `skip` more; empty after a minute.
  std::vector<uint8_t> nextFrame(int skip = 2);
  // The first frame that is `wanted` among those rendered after this call and `skip` more
  // (frames drawn before may still be on their way out), however many frames that takes (a
  // read-back source shows its render some frames late, more on a loaded machine); after a
  // minute without one, the last frame rendered (empty if none), for the test to report.
  std::vector<uint8_t> frameWhere(int skip, const std::function<bool(const std::vector<uint8_t>&)>& wanted);

 private:
  static void received(void* param, video_data* frame);
  uint32_t width_, height_;  // the picture's
  std::mutex mutex_;
  std::vector<uint8_t> last_;
  uint64_t count_ = 0;
};

// A source of the test's own that hands OBS frames (asynchronous, shown at once).
class FrameSource {
 public:
  FrameSource();
  ~FrameSource();
  obs_source_t* source() const { return source_; }
  void show(const Planes& frame, bool flip = false);

 private:
  obs_source_t* source_;
};

// A synchronous source of the test's own that draws a BGRA picture.
class PictureSource {
 public:
  PictureSource(uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra);
  ~PictureSource();
  obs_source_t* source() const { return source_; }

 private:
  obs_source_t* source_;
};

// A filter of the test's own that keeps a copy of the frames reaching it.
class Probe {
 public:
  explicit Probe(obs_source_t* parent);
  ~Probe();
  // The first frame reaching the probe after show() is called; empty planes after a minute.
  Planes capture(const std::function<void()>& show);

 private:
  obs_source_t* parent_;
  obs_source_t* filter_;
};

// The effect's filter on a source, with settings from JSON text.
class TileFilter {
 public:
  TileFilter(obs_source_t* parent, const std::string& json);
  ~TileFilter();
  void update(const std::string& json);
  obs_source_t* filter() const { return filter_; }

 private:
  obs_source_t* parent_;
  obs_source_t* filter_;
};

// The source shown on the canvas while it lives.
class Shown {
 public:
  explicit Shown(obs_source_t* source) { obs_set_output_source(0, source); }
  ~Shown() { obs_set_output_source(0, nullptr); }
};

}  // namespace tesselon::obs_testing
