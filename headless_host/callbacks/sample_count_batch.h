#pragma once
// Sampler calls counted per thread while an iteration band runs, and added to the host's
// CallLog when the band ends: threads that sample millions of times would otherwise all
// contend on the log's shared counters. Outside a batch, calls go straight to the log.
#include <cstdint>

#include "headless_host/driver/pixel_format.h"

namespace tesselon::headless {

struct HostContext;

class SampleCountBatch {
 public:
  explicit SampleCountBatch(HostContext* host);
  ~SampleCountBatch();  // adds the gathered counts to the host's log
  SampleCountBatch(const SampleCountBatch&) = delete;
  SampleCountBatch& operator=(const SampleCountBatch&) = delete;

  // Counts one sampler call for host: in the thread's batch when it is for that host. Returns
  // whether the host's sampler fault is armed (a batch asks once, as the test controls do not
  // change during a call into the host).
  static bool count(HostContext* host, PixelDepth depth);

 private:
  HostContext* host_;
  SampleCountBatch* previous_;
  bool samplerFaultArmed_;
  int64_t counts_[3] = {0, 0, 0};
};

}  // namespace tesselon::headless
