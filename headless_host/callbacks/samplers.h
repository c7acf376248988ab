#pragma once
// The headless host's samplers on its own world records: pixel_services' sampling (see
// host_pixel_services/sampling.h for what a sample is) after checking that the record is one of
// this host's worlds of the function's depth; and the batch in which iteration threads count
// their sampler calls.
#include <cstdint>

#include "headless_host/state/pixel_format.h"
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

struct HostContext;

// Return PF_Err_BAD_CALLBACK_PARAM when src or out is null or src is not of the function's depth.
PF_Err sampleArea8(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                   PF_Pixel* out);
PF_Err sampleArea16(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                    PF_Pixel16* out);
PF_Err sampleAreaFloat(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius,
                       PF_Fixed yRadius, PF_PixelFloat* out);

// The host's callbacks built on these (the suites' nn_sample, subpixel_sample, area_sample and
// utils' subpixel_sample, area_sample, subpixel_sample16, area_sample16) are reached through
// suite_tables.h. They sample params->src with the block's radii (subpixel: radii ignored, nn:
// the pixel containing the position). With this host's effect_ref they count the call and apply
// the sampler fault; with a null effect_ref they just sample.

// Sampler calls counted per thread while an iteration band runs, and added to the host's
// CallLog when the band ends: threads that sample millions of times would otherwise all
// contend on the log's shared counters. Outside a batch, calls go straight to the log.
class SampleCountBatch {
 public:
  explicit SampleCountBatch(HostContext* host);
  ~SampleCountBatch();  // adds the gathered counts to the host's log
  SampleCountBatch(const SampleCountBatch&) = delete;
  SampleCountBatch& operator=(const SampleCountBatch&) = delete;

  // Counts one sampler call for host: in the thread's batch when it is for that host. Returns
  // whether the host's sampler fault is armed (a batch asks once, as the test controls do not
  // change during a call into the host). Inline: it is asked on every sample.
  static bool count(HostContext* host, PixelDepth depth) {
    SampleCountBatch* batch = current_;
    if (batch != nullptr && batch->host_ == host) [[likely]] {
      ++batch->counts_[int(depth)];
      return batch->samplerFaultArmed_;
    }
    return countInLog(host, depth);
  }

 private:
  static bool countInLog(HostContext* host, PixelDepth depth);

  static inline thread_local SampleCountBatch* current_ = nullptr;
  HostContext* host_;
  SampleCountBatch* previous_;
  bool samplerFaultArmed_;
  int64_t counts_[3] = {0, 0, 0};
};

}  // namespace tesselon::headless
