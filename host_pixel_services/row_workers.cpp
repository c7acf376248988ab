#include "host_pixel_services/row_workers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tesselon::pixel_services {

RowBands::RowBands(int32_t firstRow, int32_t endRow, int threads) : firstRow_(firstRow), endRow_(endRow) {
  const int64_t rows = int64_t{endRow} - firstRow;
  if (rows <= 0) return;
  bandRows_ = int32_t(std::clamp<int64_t>(rows / (int64_t{std::max(threads, 1)} * 8), 1, 16));
  count_ = int((rows + bandRows_ - 1) / bandRows_);
}

namespace {

// How long a waiting thread stays awake, checking, before it sleeps: a few tens of microseconds,
// more than the gap between the runs of one frame and less than a wake-up through the system on
// a busy machine; a whole frame's gap is left to the sleep.
constexpr auto kAwakeWait = std::chrono::microseconds(50);

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Checks done() until it holds or kAwakeWait has passed; whether it holds.
template <class Done>
bool waitedAwake(Done&& done) {
  const auto until = std::chrono::steady_clock::now() + kAwakeWait;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      spinPause();
    }
    if (std::chrono::steady_clock::now() >= until) return done();
  }
}

}  // namespace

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
    stopping_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void RowWorkers::startRun(int helpersWanted, bool bands) {
  const uint64_t ticket = ((runNumberOf(ticket_.load(std::memory_order_relaxed)) + 1) << (kHelperBits + 1)) |
                          (bands ? kBandsBit : 0) | uint64_t(helpersWanted);
  {
    // Under the lock, so that a helper about to sleep either sees the ticket or is woken.
    std::lock_guard lock(mutex_);
    ticket_.store(ticket, std::memory_order_release);
  }
  if (helpersWanted > 0) wake_.notify_all();
}

void RowWorkers::runOnThreads(int participants, void (*call)(void*), void* function) {
  const int wanted = participants - 1;
  call_ = call;
  function_ = function;
  helpersBusy_.store(wanted, std::memory_order_relaxed);
  startRun(wanted, false);
  call(function);
  auto done = [this] { return helpersBusy_.load(std::memory_order_acquire) == 0; };
  if (waitedAwake(done)) return;
  std::unique_lock lock(mutex_);
  finished_.wait(lock, done);
}

void RowWorkers::runBands(int32_t firstRow, int32_t endRow, void (*rows)(void*, int32_t, int32_t), void* function) {
  const RowBands bands(firstRow, endRow, threads());
  const uint32_t run = uint32_t(runNumberOf(ticket_.load(std::memory_order_relaxed)) + 1);
  // The state moves to this run, closed, before anything else changes: a helper still trying
  // to take a band of the run before then fails, whatever count it reads after this.
  bandState_.store(uint64_t{run} << 32 | kClosedBand, std::memory_order_seq_cst);
  bands_ = &bands;
  bandCall_ = rows;
  bandFunction_ = function;
  bandsDone_.store(0, std::memory_order_relaxed);
  bandCount_.store(bands.count(), std::memory_order_release);
  bandState_.store(uint64_t{run} << 32, std::memory_order_release);
  startRun(int(std::min<int64_t>(threads(), int64_t{endRow} - firstRow)) - 1, true);
  while (tookBand(run)) {
  }
  auto done = [&] { return bandsDone_.load(std::memory_order_acquire) == bands.count(); };
  if (waitedAwake(done)) return;
  std::unique_lock lock(mutex_);
  finished_.wait(lock, done);
}

bool RowWorkers::tookBand(uint32_t run) {
  uint64_t state = bandState_.load(std::memory_order_acquire);
  for (;;) {
    const int count = bandCount_.load(std::memory_order_acquire);
    if (uint32_t(state >> 32) != run || uint32_t(state) >= uint32_t(count)) return false;
    // Taken only while the state is still this run's with this band next: a helper whose run has
    // ended (every band done, and maybe a new run begun) fails here and reads nothing else.
    if (bandState_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      const int band = int(uint32_t(state));
      bandCall_(bandFunction_, bands_->firstRowOf(band), bands_->endRowOf(band));
      if (bandsDone_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        // Under the lock, so that the calling thread either sees the count or is woken.
        std::lock_guard lock(mutex_);
        finished_.notify_one();
      }
      return true;
    }
  }
}

void RowWorkers::helperLoop(int index) {
  uint64_t seen = 0;
  for (;;) {
    uint64_t ticket = 0;
    auto woken = [&] {
      ticket = ticket_.load(std::memory_order_acquire);
      return runNumberOf(ticket) != seen || stopping_.load(std::memory_order_acquire);
    };
    if (!waitedAwake(woken)) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, woken);
    }
    if (stopping_.load(std::memory_order_acquire)) return;
    seen = runNumberOf(ticket);
    if (index >= helpersWantedOf(ticket)) continue;
    if (isBandsRun(ticket)) {
      while (tookBand(uint32_t(seen))) {
      }
      continue;
    }
    call_(function_);
    if (helpersBusy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Under the lock, so that the calling thread either sees the count or is woken.
      std::lock_guard lock(mutex_);
      finished_.notify_one();
    }
  }
}

}  // namespace tesselon::pixel_services
