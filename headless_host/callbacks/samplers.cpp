/*
 * Answers the plug-in's nearest, subpixel and area sampling calls for 8-bit, 16-bit and float
 * worlds, and gathers the counts of those calls. Each callback passes through sampleCallback,
 * which counts the call, lets an armed fault replace the result, and then has pixel_services read
 * the pixels. While a SampleCountBatch lives on a thread it takes that thread's counts, and its
 * destructor adds them to the host's log. The sampleArea functions that take no effect reference
 * leave out both counting and faults.
 */
#include "headless_host/callbacks/samplers.h"

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/state/host_code_marker.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/pixel_format.h"
#include "host_pixel_services/sampling.h"

namespace tesselon::headless {
namespace {

// Ties a pixel type to two marks of its depth: PixelDepth picks the counter, and the pixel format
// is what a world's record is compared with.
template <class Pixel>
struct SamplerDepth;
template <>
struct SamplerDepth<PF_Pixel> {
  static constexpr PixelDepth depth = PixelDepth::Eight;
  static constexpr PF_PixelFormat format = PF_PixelFormat_ARGB32;
};
template <>
struct SamplerDepth<PF_Pixel16> {
  static constexpr PixelDepth depth = PixelDepth::Sixteen;
  static constexpr PF_PixelFormat format = PF_PixelFormat_ARGB64;
};
template <>
struct SamplerDepth<PF_PixelFloat> {
  static constexpr PixelDepth depth = PixelDepth::Float;
  static constexpr PF_PixelFormat format = PF_PixelFormat_ARGB128;
};

// depthOfWorld(world) == the depth of Pixel, checked inline as it is asked on every sample.
template <class Pixel>
bool isWorldOf(const PF_EffectWorld* world) {
  // A world's pixel format is read from reserved_long3. The test must come before bufferOf, which
  // would otherwise view the pixels as the wrong type.
  return world != nullptr && world->reserved_long3 == SamplerDepth<Pixel>::format;
}

template <class Pixel>
[[gnu::always_inline]] inline PF_Err sampleArea(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                  Pixel* out) {
  // A refused call leaves *out as it was, so the caller must look at the error before using the
  // pixel.
  if (out == nullptr || !isWorldOf<Pixel>(src)) return PF_Err_BAD_CALLBACK_PARAM;
  pixel_services::sampleArea(pixel_services::bufferOf<Pixel>(*src), x, y, xRadius, yRadius, out);
  return PF_Err_NONE;
}

// PF_Fixed is 16.16 fixed point, so an x of 98304 stands for 1.5.
template <class Pixel>
PF_Err sampleNearest(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  if (out == nullptr || !isWorldOf<Pixel>(src)) return PF_Err_BAD_CALLBACK_PARAM;
  pixel_services::sampleNearest(pixel_services::bufferOf<Pixel>(*src), x, y, out);
  return PF_Err_NONE;
}

enum class SampleKind { Nearest, Subpixel, Area };

// The host callback around a sampler: counts the call and applies the sampler fault when the
// reference is this host's.
template <SampleKind kind, class Pixel>
PF_Err sampleCallback(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, Pixel* dst) {
  HostCodeScope hostCode;
  if (HostContext* host = HostContext::fromEffectRef(effect_ref)) {
    // The fault's outcome is looked up only when count reports one armed, which keeps the usual
    // sample cheap. When the outcome is empty, sampling goes on as normal.
    if (SampleCountBatch::count(host, SamplerDepth<Pixel>::depth)) [[unlikely]] {
      if (const auto error = host->faults.samplerOutcome()) return *error;
    }
  }
  // Checked after counting, so a call with null params still counts as a sample. With a null
  // effect_ref the sample is taken but not counted.
  if (params == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  switch (kind) {
    case SampleKind::Nearest: return sampleNearest(params->src, x, y, dst);
    // A subpixel sample is an area sample with both radii zero; the radii in params are ignored.
    case SampleKind::Subpixel: return sampleArea(params->src, x, y, 0, 0, dst);
    case SampleKind::Area: return sampleArea(params->src, x, y, params->x_radius, params->y_radius, dst);
  }
  return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace

// previous_ takes the old current_ before the body replaces it, so a batch made inside another, as
// in a nested iteration, remembers the outer one. A null host is allowed and has no fault.
SampleCountBatch::SampleCountBatch(HostContext* host)
    : host_(host), previous_(current_), samplerFaultArmed_(host != nullptr && host->faults.samplerFaultArmed()) {
  current_ = this;
}

// Batches must end in the reverse order of their making, on the thread that made them, or current_
// would be left pointing at a batch already gone.
SampleCountBatch::~SampleCountBatch() {
  // Restored before the null check, so that a batch without a host also gives way to the outer
  // one.
  current_ = previous_;
  if (host_ == nullptr) return;
  for (PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
    // counts_ has three entries indexed by the enum's value, so the depths must be numbered 0 to
    // 2.
    host_->log.countSamples(depth, counts_[int(depth)]);
  }
}

// The host must not be null here. With no batch to remember the answer, the fault controls are
// asked again on each call.
bool SampleCountBatch::countInLog(HostContext* host, PixelDepth depth) {
  host->log.countSample(depth);
  return host->faults.samplerFaultArmed();
}

// There is no effect reference and so no count or fault, but the checks on out and on the world's
// depth still apply.
PF_Err sampleArea8(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                   PF_Pixel* out) {
  return sampleArea(src, x, y, xRadius, yRadius, out);
}
PF_Err sampleArea16(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                    PF_Pixel16* out) {
  return sampleArea(src, x, y, xRadius, yRadius, out);
}
PF_Err sampleAreaFloat(const PF_EffectWorld* src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                       PF_PixelFloat* out) {
  return sampleArea(src, x, y, xRadius, yRadius, out);
}

namespace callbacks {

PF_Err nnSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst) {
  return sampleCallback<SampleKind::Nearest>(effect_ref, x, y, params, dst);
}
PF_Err subpixelSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst) {
  return sampleCallback<SampleKind::Subpixel>(effect_ref, x, y, params, dst);
}
PF_Err areaSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst) {
  return sampleCallback<SampleKind::Area>(effect_ref, x, y, params, dst);
}
PF_Err nnSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst) {
  return sampleCallback<SampleKind::Nearest>(effect_ref, x, y, params, dst);
}
PF_Err subpixelSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst) {
  return sampleCallback<SampleKind::Subpixel>(effect_ref, x, y, params, dst);
}
PF_Err areaSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst) {
  return sampleCallback<SampleKind::Area>(effect_ref, x, y, params, dst);
}
PF_Err nnSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_PixelFloat* dst) {
  return sampleCallback<SampleKind::Nearest>(effect_ref, x, y, params, dst);
}
PF_Err subpixelSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                           PF_PixelFloat* dst) {
  return sampleCallback<SampleKind::Subpixel>(effect_ref, x, y, params, dst);
}
PF_Err areaSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                       PF_PixelFloat* dst) {
  return sampleCallback<SampleKind::Area>(effect_ref, x, y, params, dst);
}

}  // namespace callbacks
}  // namespace tesselon::headless
