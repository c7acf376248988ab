// The host's pixel iterators: pixel_services' iteration over the context's iteration threads
// (see host_pixel_services/pixel_iteration.h), with this host's argument checks, faults and call log.
#include <algorithm>
#include <new>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_workers.h"
#include "headless_host/state/host_code_marker.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/pixel_format.h"
#include "headless_host/callbacks/samplers.h"
#include "host_pixel_services/pixel_iteration.h"

namespace tesselon::headless {
namespace {

// Left undefined for other types, so that an iterator for a pixel type without a specialisation
// fails to compile.
template <class Pixel>
struct IterDepth;
template <>
struct IterDepth<PF_Pixel> {
  static constexpr PixelDepth depth = PixelDepth::Eight;
  // The name under which the call is logged: the 8-bit iterator, iterate8 in the code, appears as
  // plain "iterate".
  static constexpr const char* name = "iterate";
};
template <>
struct IterDepth<PF_Pixel16> {
  static constexpr PixelDepth depth = PixelDepth::Sixteen;
  static constexpr const char* name = "iterate16";
};
template <>
struct IterDepth<PF_PixelFloat> {
  static constexpr PixelDepth depth = PixelDepth::Float;
  static constexpr const char* name = "iterate_float";
};

template <class Pixel>
using PixelFunc = pixel_services::PixelFunction<Pixel>;

// This host's bookkeeping around the shared iteration: each thread taking part runs as host code
// with this host current and gathers its sampler counts in a batch; the pixel function runs as
// plug-in code.
struct HostIterationHooks {
  HostContext* host;
  int32_t worldHeight;

  template <class Body>
  void onThread(Body&& body) {
    // The three objects end in reverse order: the sample counts are added to the log first, while
    // the thread still runs as host code with this host current.
    CurrentHostScope currentHost(host);
    HostCodeScope hostCode;
    SampleCountBatch sampleCounts(host);
    body();
  }
  template <class Pixel>
  PF_Err callPixel(PixelFunc<Pixel> function, void* refcon, A_long x, A_long y, Pixel* in, Pixel* out) {
    // Covers the plug-in's function alone and ends when it returns or throws. A sampler called
    // from inside it marks itself as host code again for its own duration.
    PluginCodeScope pluginCode;
    return function(refcon, x, y, in, out);
  }
  // Runs on the iterating threads, so a rowsIterated listener must cope with calls arriving from
  // several threads at once.
  void rowsDone(int32_t rows) {
    if (host != nullptr && host->rowsIterated) host->rowsIterated(rows, worldHeight);
  }
};

template <class Pixel>
PF_Err runIteration(HostContext* host, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PixelFunc<Pixel> pixelFunction, PF_EffectWorld* dst) {
  constexpr PixelDepth depth = IterDepth<Pixel>::depth;
  // Bad arguments are reported before an injected fault, and a fault before the empty-area exit,
  // so an armed fault shows even when there is nothing to iterate.
  if (pixelFunction == nullptr || depthOfWorld(dst) != depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (src != nullptr && depthOfWorld(src) != depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (host != nullptr) {
    if (const PF_Err fault = host->faults.iterateFault(depth); fault != PF_Err_NONE) return fault;
  }
  // A null area is the whole destination world, as for fill and copy.
  const pixel_services::PixelBuffer<Pixel> out = pixel_services::bufferOf<Pixel>(*dst);
  // The rows left after clipping the area to the destination: top -5 and bottom 200 on 100 rows
  // give 100 - 0 = 100, while top 120 gives 100 - 120 = -20, nothing to do. The subtraction is
  // done in 64 bits, since the rectangle's values are the plug-in's and their difference may not
  // fit in 32.
  const int64_t rows = int64_t{std::min(area != nullptr ? area->bottom : out.height, out.height)} -
                       std::max(area != nullptr ? area->top : 0, 0);
  if (rows <= 0) return PF_Err_NONE;
  const int threads = hostThreadsFor(host, rows);
  // The empty buffer only fills the variable: without a source world, null is passed on below and
  // the buffer goes unused.
  const pixel_services::PixelBuffer<Pixel> source =
      src != nullptr ? pixel_services::bufferOf<Pixel>(*src) : pixel_services::PixelBuffer<Pixel>{};
  return withHostWorkers(host, threads, [&](pixel_services::RowWorkers& workers) {
    return pixel_services::iteratePixels<Pixel>(workers, threads, src != nullptr ? &source : nullptr, out, area,
                                                refcon, pixelFunction, HostIterationHooks{host, out.height});
  });
}

// The two progress values are logged and have no effect on the iteration.
template <class Pixel>
PF_Err iterateCallback(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                       const PF_Rect* area, void* refcon, PixelFunc<Pixel> pix_fn, PF_EffectWorld* dst) {
  HostCodeScope hostCode;
  HostContext* host = HostContext::fromInData(in_data);
  // Starts as the error for an unknown exception, which is why the catch-all below has nothing to
  // set.
  PF_Err result = PF_Err_INTERNAL_STRUCT_DAMAGED;
  try {
    result = runIteration<Pixel>(host, src, area, refcon, pix_fn, dst);
  } catch (const std::bad_alloc&) {
    result = PF_Err_OUT_OF_MEMORY;
  } catch (...) {
  }
  // Logged once the iteration is over, so calls that the pixel functions make back into the host
  // are recorded before the iterate call that caused them.
  if (host != nullptr) {
    try {
      host->log.record(LoggedCall{
          IterDepth<Pixel>::name,
          {{"in_data", addressArg(in_data)},
           {"progress_base", int64_t{progress_base}},
           {"progress_final", int64_t{progress_final}},
           {"src", addressArg(src)},
           {"area", rectArg(area)},
           {"refcon", addressArg(refcon)},
           {"pix_fn", addressArg(reinterpret_cast<const void*>(pix_fn))},
           {"dst", addressArg(dst)}},
          result});
    } catch (...) {
    }
  }
  return result;
}

}  // namespace

namespace callbacks {

// The pixel type chosen here fixes the depth both worlds must have; a world of another depth is
// refused, not converted.
PF_Err iterate8(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst) {
  return iterateCallback<PF_Pixel>(in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

PF_Err iterate16(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                 const PF_Rect* area, void* refcon, PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst) {
  return iterateCallback<PF_Pixel16>(in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

PF_Err iterateFloat(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon, PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst) {
  return iterateCallback<PF_PixelFloat>(in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

}  // namespace callbacks
}  // namespace tesselon::headless
