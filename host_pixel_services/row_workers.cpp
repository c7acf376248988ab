#include "host_pixel_services/row_workers.h"

#include <algorithm>
#include <system_error>

namespace tesselon::pixel_services {

RowBands::RowBands(int32_t firstRow, int32_t endRow, int threads) : firstRow_(firstRow), endRow_(endRow) {
  const int64_t rows = int64_t{endRow} - firstRow;
  if (rows <= 0) return;
  bandRows_ = int32_t(std::clamp<int64_t>(rows / (int64_t{std::max(threads, 1)} * 8), 1, 16));
  count_ = int((rows + bandRows_ - 1) / bandRows_);
}

RowWorkers::RowWorkers(int threads) {
  const int helpers = std::max(threads, 1) - 1;
  helpers_.reserve(size_t(helpers));
  for (int index = 0; index < helpers; ++index) {
    try {
      helpers_.emplace_back([this, index] { helperLoop(index); });
    } catch (const std::system_error&) {
      break;  // no more threads: the ones started (and the calling thread) share every run
    }
  }
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void RowWorkers::runOnThreads(int participants, void (*call)(void*), void* function) {
  {
    std::lock_guard lock(mutex_);
    call_ = call;
    function_ = function;
    helpersWanted_ = participants - 1;
    helpersBusy_ = helpersWanted_;
    ++generation_;
  }
  if (participants > 1) wake_.notify_all();
  call(function);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return helpersBusy_ == 0; });
}

void RowWorkers::helperLoop(int index) {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (index >= helpersWanted_) continue;
    void (*call)(void*) = call_;
    void* function = function_;
    lock.unlock();
    call(function);
    lock.lock();
    if (--helpersBusy_ == 0) finished_.notify_one();
  }
}

}  // namespace tesselon::pixel_services
