/*
 * Runs one frame's write on its own thread from construction on, and gathers its outcome in
 * finish(). The image moves into the task, while the path and timings stay in the object, which
 * must therefore outlive the task and stay where it is.
 */
#include "renderer/command/pending_write.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "image_io/raw_video.h"

namespace tesselon {

PendingWrite::PendingWrite(Image image, std::string target, WriteOptions options, int64_t frame, StageTimes times,
                           bool converted, bool toStdout, std::function<void(float)> reporter)
    : target_(std::move(target)), frame_(frame), times_(times), converted_(converted), reporter_(reporter) {
  options.progress = std::move(reporter);
  written_ = std::async(std::launch::async, [this, image = std::move(image), options, toStdout]() mutable {
    const StageClock::time_point start = StageClock::now();
    // Nothing reads the rendered image after its write: the writer may use its memory.
    Status status =
        toStdout ? writeRawFrame(STDOUT_FILENO, image, target_) : writeImage(std::move(image), target_, options);
    times_.write = millisecondsSince(start);
    return status;
  });
}

PendingWrite::~PendingWrite() {
  // The task uses members through this, so they cannot go before it ends. After finish() the
  // future is no longer valid and there is nothing to wait for.
  if (written_.valid()) written_.wait();
}

Status PendingWrite::finish(bool verbose, ProgressDisplay& progress, JobProgress& job) {
  // Can be called once only, as get() empties the future; it also makes the task's write time
  // visible here.
  Status status = written_.get();
  // Failed writes are counted too, so their half of the progress is closed.
  job.frameWritten(reporter_);
  if (status && verbose) {
    const std::string convert = converted_ ? "convert " + milliseconds(times_.convert) + ", " : "";
    char line[160];
    std::snprintf(line, sizeof line, "tesselon-render: frame %lld: read %s, prepare %s, render %s, %swrite %s -> ",
                  static_cast<long long>(frame_), milliseconds(times_.read).c_str(),
                  milliseconds(times_.prepare).c_str(), milliseconds(times_.render).c_str(), convert.c_str(),
                  milliseconds(times_.write).c_str());
    progress.say(line + target_ + "\n");
  }
  return status;
}

}  // namespace tesselon
