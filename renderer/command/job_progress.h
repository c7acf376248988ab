#pragma once
// How far a render of a frame list is, for the progress line: each frame counts half for its
// render, told by the rows the host's iterators have done, and half for its write, told by the
// writer as it goes; so the line moves within a long single frame and while a frame is written.
#include <cstdint>
#include <functional>
#include <mutex>

#include "renderer/command/progress_display.h"

namespace tesselon {

class JobProgress {
 public:
  JobProgress(ProgressDisplay& display, int64_t frames) : display_(display), frames_(frames) {}
  JobProgress(const JobProgress&) = delete;
  JobProgress& operator=(const JobProgress&) = delete;

  // On the render threads: rows of the frame being rendered are done, in a world of this height.
  void rowsRendered(int32_t rows, int32_t worldHeight);
  // On the driving thread: the frame being rendered is done.
  void frameRendered();
  // For one frame's write: told the part written (0 to 1) on the writing thread; empty when no
  // line is drawn (a writer told nothing writes the image in one go).
  std::function<void(float)> writeReporter();
  // On the driving thread: a frame's write has ended; reporter is the one its write was given.
  void frameWritten(const std::function<void(float)>& reporter);

 private:
  static constexpr int64_t kHalf = 1000;  // units of each half of a frame
  void showLocked();

  ProgressDisplay& display_;
  int64_t frames_;
  // Every count changes and is shown under the lock, so that the line only ever moves forward.
  std::mutex mutex_;
  int64_t done_ = 0;     // units of the halves finished
  int64_t rows_ = 0;     // of the frame being rendered
  int64_t height_ = 1;
  int64_t writing_ = 0;  // units of the writes under way
};

}  // namespace tesselon
