#pragma once
// The host's worker threads for the callbacks that spread rows over threads (the iterators, the
// copy): the context's pool, kept from one call to the next so that a render does not start
// threads for every call, made again when the number of iteration threads changes.
#include <algorithm>
#include <atomic>
#include <memory>

#include "headless_host/callbacks/host_context.h"
#include "host_pixel_services/row_workers.h"

namespace tesselon::headless {

// Calls work(workers) with a pool of at least `threads` threads. A call that finds the context's
// pool in use (one started from a pixel function, or on another thread) gets a pool of its own.
template <class Work>
decltype(auto) withHostWorkers(HostContext* host, int threads, Work&& work) {
  if (threads <= 1 || host == nullptr) {
    pixel_services::RowWorkers callingThreadOnly(1);
    return work(callingThreadOnly);
  }
  if (host->iterationWorkersBusy.exchange(true)) {
    pixel_services::RowWorkers ownWorkers(threads);
    return work(ownWorkers);
  }
  struct Release {
    std::atomic<bool>& busy;
    ~Release() { busy.store(false); }
  } release{host->iterationWorkersBusy};
  if (host->iterationWorkers == nullptr || host->iterationWorkersMadeFor != host->iterationThreads) {
    host->iterationWorkers = nullptr;  // its threads end before the new pool's start
    host->iterationWorkers = std::make_unique<pixel_services::RowWorkers>(host->iterationThreads);
    host->iterationWorkersMadeFor = host->iterationThreads;
  }
  return work(*host->iterationWorkers);
}

// The threads a callback over `rows` rows uses: the host's iteration threads, at most one a row.
inline int hostThreadsFor(const HostContext* host, int64_t rows) {
  return int(std::clamp<int64_t>(host != nullptr ? host->iterationThreads : 1, 1, std::max<int64_t>(rows, 1)));
}

}  // namespace tesselon::headless
