/*
 * Adds up renders and writes that can overlap, in units of which a whole frame has 2000. Finished
 * halves gather in done_, and the frame being rendered and the writes under way add their parts on
 * top.
 */
#include "renderer/command/job_progress.h"

#include <algorithm>
#include <memory>

namespace tesselon {

void JobProgress::showLocked() {
  // Capped so that rows counted beyond the height add no more than one half; 540 of 1080 rows give
  // 500.
  const int64_t rendering = std::min(kHalf, rows_ * kHalf / std::max<int64_t>(height_, 1));
  const double total = double(std::max<int64_t>(frames_, 1) * 2 * kHalf);
  display_.update("frame", written_, frames_, double(done_ + rendering + writing_) / total);
}

void JobProgress::rowsRendered(int32_t rows, int32_t worldHeight) {
  const std::lock_guard lock(mutex_);
  height_ = std::max(worldHeight, 1);
  rows_ += rows;
  showLocked();
}

void JobProgress::frameRendered() {
  const std::lock_guard lock(mutex_);
  rows_ = 0;
  done_ += kHalf;
  showLocked();
}

std::function<void(float)> JobProgress::writeReporter() {
  if (!display_.enabled()) return {};
  auto told = std::make_shared<int64_t>(0);  // units this write has told, under the lock
  return [this, told](float portion) {
    const std::lock_guard lock(mutex_);
    // The last report is taken back first, because portion is the total written so far and not a
    // step.
    writing_ -= *told;
    if (portion < 0.0f) {  // the write has ended: its half counted whole
      *told = 0;
      done_ += kHalf;
      ++written_;
    } else {
      *told = std::clamp<int64_t>(int64_t(double(portion) * double(kHalf)), 0, kHalf);
      writing_ += *told;
    }
    showLocked();
  };
}

// Call it once for each write, or a half is lost or counted twice.
void JobProgress::frameWritten(const std::function<void(float)>& reporter) {
  if (reporter) {
    reporter(-1.0f);
    return;
  }
  const std::lock_guard lock(mutex_);
  done_ += kHalf;
  ++written_;
  showLocked();
}

}  // namespace tesselon
