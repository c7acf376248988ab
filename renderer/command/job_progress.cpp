#include "renderer/command/job_progress.h"

#include <algorithm>
#include <memory>

namespace tesselon {

void JobProgress::showLocked() {
  const int64_t rendering = std::min(kHalf, rows_ * kHalf / std::max<int64_t>(height_, 1));
  const int64_t total = std::max<int64_t>(frames_, 1) * 2 * kHalf;
  const int64_t units = done_ + rendering + writing_;
  // The count is the frames' worth done, as the percentage counts them: renders run ahead of
  // the writes, which finish in order, so frames written alone would lag behind it.
  display_.update("frame", std::min(frames_, units / (2 * kHalf)), frames_, double(units) / double(total));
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
    writing_ -= *told;
    if (portion < 0.0f) {  // the write has ended: its half counted whole
      *told = 0;
      done_ += kHalf;
    } else {
      *told = std::clamp<int64_t>(int64_t(double(portion) * double(kHalf)), 0, kHalf);
      writing_ += *told;
    }
    showLocked();
  };
}

void JobProgress::frameWritten(const std::function<void(float)>& reporter) {
  if (reporter) {
    reporter(-1.0f);
    return;
  }
  const std::lock_guard lock(mutex_);
  done_ += kHalf;
  showLocked();
}

}  // namespace tesselon
