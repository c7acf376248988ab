#pragma once
// A frame's output being written on a thread of its own while the next frames are read and
// rendered; its line for --verbose is printed once the write is done.
#include <cstdint>
#include <functional>
#include <future>
#include <string>

#include "renderer/command/job_progress.h"
#include "renderer/command/progress_display.h"
#include "renderer/command/stage_times.h"
#include "image_io/expected.h"
#include "image_io/image.h"
#include "image_io/image_writer.h"

namespace tesselon {

class PendingWrite {
 public:
  // toStdout: the image goes to standard output as a raw frame, target being a name for it.
  PendingWrite(Image image, std::string target, WriteOptions options, int64_t frame, StageTimes times,
               bool converted, bool toStdout, std::function<void(float)> reporter);
  PendingWrite(const PendingWrite&) = delete;
  PendingWrite& operator=(const PendingWrite&) = delete;
  ~PendingWrite();

  // Waits for the write and says how it went.
  Status finish(bool verbose, ProgressDisplay& progress, JobProgress& job);

 private:
  std::string target_;
  int64_t frame_;
  StageTimes times_;
  bool converted_;
  std::function<void(float)> reporter_;
  std::future<Status> written_;
};

}  // namespace tesselon
