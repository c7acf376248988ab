#pragma once
// Threaded work over the rows of an image. A RowWorkers pool owns its threads for its whole
// life, so a long-lived user (a filter instance rendering frame after frame) makes one and runs
// every frame on it; a run allocates nothing, and the calling thread works as one of the threads.
// Between runs a helper waits a little while awake before it sleeps, and the calling thread
// does the same for the helpers' last bands: runs that follow one another closely (a frame's
// passes) then start without a wake-up through the system, which can take longer than a pass.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tesselon::pixel_services {

// The rows [firstRow, endRow) cut into bands of a few rows, many more than threads, which the
// threads take in increasing order as they become free, so that a slow or descheduled thread
// holds up little: about eight bands per thread, at most 16 rows each.
class RowBands {
 public:
  RowBands(int32_t firstRow, int32_t endRow, int threads);

  int count() const { return count_; }
  // The next band not yet taken, in increasing order; -1 when all are taken.
  int take() {
    const int band = next_.fetch_add(1, std::memory_order_relaxed);
    return band < count_ ? band : -1;
  }
  int32_t firstRowOf(int band) const { return int32_t(firstRow_ + int64_t{band} * bandRows_); }
  int32_t endRowOf(int band) const {
    return int32_t(std::min<int64_t>(endRow_, int64_t{firstRowOf(band)} + bandRows_));
  }

 private:
  int32_t firstRow_;
  int32_t endRow_;
  int32_t bandRows_ = 1;
  int count_ = 0;
  std::atomic<int> next_{0};
};

class RowWorkers {
 public:
  // A pool of `threads` threads in all (at least 1): the calling thread of each run and
  // threads - 1 helpers started here. Where the system refuses a thread, the pool has fewer.
  explicit RowWorkers(int threads);
  ~RowWorkers();  // stops and joins the helpers
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // The threads of a run, the caller's included.
  int threads() const { return int(helpers_.size()) + 1; }

  // Calls rows(first, end) for bands covering [firstRow, endRow) on the pool's threads and
  // returns when all have been done: when the last band is, without waiting for helpers that
  // have not woken by then (they find no band left). rows must not throw. One run at a time per
  // pool.
  template <class RowsFunction>
  void run(int32_t firstRow, int32_t endRow, RowsFunction&& rows) {
    if (firstRow >= endRow) return;
    using Function = std::remove_reference_t<RowsFunction>;
    runBands(
        firstRow, endRow,
        [](void* function, int32_t first, int32_t end) { (*static_cast<Function*>(function))(first, end); }, &rows);
  }

  // Calls perThread() once on each of min(participants, threads()) threads, the calling thread
  // among them, and returns when every call has returned: for users that set up state of their
  // own on each thread around the bands they take. perThread must not throw.
  template <class PerThread>
  void onEachThread(int64_t participants, PerThread&& perThread) {
    using Function = std::remove_reference_t<PerThread>;
    runOnThreads(int(std::clamp<int64_t>(participants, 1, threads())),
                 [](void* function) { (*static_cast<Function*>(function))(); }, &perThread);
  }

 private:
  void runOnThreads(int participants, void (*call)(void*), void* function);
  void runBands(int32_t firstRow, int32_t endRow, void (*rows)(void*, int32_t, int32_t), void* function);
  // Publishes a run's ticket and wakes the helpers it wants.
  void startRun(int helpersWanted, bool bands);
  // Takes the next band of the bands run `run` and renders it; false when that run has no band
  // left (or is over).
  bool tookBand(uint32_t run);
  void helperLoop(int index);

  // A run's ticket: its number (which counts runs, so that a helper takes part once per run) in
  // the high bits, whether it is a run of bands, and the helpers that take part (0 ..
  // helpersWanted - 1) in the low bits, in one word so that a helper reads all of the same run.
  static constexpr int kHelperBits = 24;
  static constexpr uint64_t kBandsBit = uint64_t{1} << kHelperBits;
  static uint64_t runNumberOf(uint64_t ticket) { return ticket >> (kHelperBits + 1); }
  static bool isBandsRun(uint64_t ticket) { return (ticket & kBandsBit) != 0; }
  static int helpersWantedOf(uint64_t ticket) { return int(ticket & ((uint64_t{1} << kHelperBits) - 1)); }

  std::vector<std::thread> helpers_;
  std::mutex mutex_;  // for the sleeps: a ticket or the stop is published under it
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::atomic<uint64_t> ticket_{0};
  std::atomic<int> helpersBusy_{0};
  std::atomic<bool> stopping_{false};
  // Set before the ticket of their run is published and read by the helpers that take part, which
  // the next run waits for: no helper reads them while they change.
  void (*call_)(void*) = nullptr;
  void* function_ = nullptr;
  // A run of bands: its number (the low bits of the ticket's) and the next band to take, in one
  // word that a band is taken from by compare-and-swap, so that a helper that wakes after its run
  // has ended takes nothing; the count of bands and of those done. The bands and the function
  // are read only by a thread that has taken a band, which the run waits for.
  static constexpr uint64_t kClosedBand = 0xFFFFFFFF;  // a band index above any count: none to take
  std::atomic<uint64_t> bandState_{0};
  std::atomic<int> bandCount_{0};
  std::atomic<int> bandsDone_{0};
  const RowBands* bands_ = nullptr;
  void (*bandCall_)(void*, int32_t, int32_t) = nullptr;
  void* bandFunction_ = nullptr;
};

}  // namespace tesselon::pixel_services
