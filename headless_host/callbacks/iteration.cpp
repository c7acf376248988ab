// The host's pixel iterators: the pixel function is called once for every pixel of the area
// (in destination coordinates, clipped to the destination world), in row bands over the
// context's iteration threads. The first non-zero result stops the iteration and is returned;
// when several bands fail, the earliest band's error wins, which is the error a single thread
// would have met first. The source pixel handed over is the one at the same coordinates.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/driver/host_code_marker.h"
#include "headless_host/driver/host_context.h"
#include "headless_host/driver/pixel_format.h"
#include "headless_host/callbacks/sample_count_batch.h"

namespace tesselon::headless {
namespace {

template <class Pixel>
struct IterDepth;
template <>
struct IterDepth<PF_Pixel> {
  static constexpr PixelDepth depth = PixelDepth::Eight;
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
Pixel* pixelRow(PF_EffectWorld& world, int32_t y) {
  return reinterpret_cast<Pixel*>(reinterpret_cast<std::byte*>(world.data) + int64_t{y} * world.rowbytes);
}

template <class Pixel>
using PixelFunc = PF_Err (*)(void*, A_long, A_long, Pixel*, Pixel*);

// Everything the workers share. The area's rows are cut into bands of a few rows, many more
// than threads, which the workers take in row order as they become free, so that a slow or
// descheduled thread holds up little. Bands are taken in increasing order, so every band
// before the first failed one runs to its end: the error returned is the one a single thread
// would have met first.
template <class Pixel>
struct IterationJob {
  HostContext* host = nullptr;
  PF_EffectWorld* src = nullptr;
  PF_EffectWorld* dst = nullptr;
  Rect area;
  void* refcon = nullptr;
  PixelFunc<Pixel> pixelFunction = nullptr;
  int bands = 1;
  int32_t bandRows = 1;
  std::atomic<int> nextBand{0};
  // Lowest index of a band that failed (bands when none has); later bands stop at their next row.
  std::atomic<int> firstFailedBand{0};
  std::vector<PF_Err> bandError;

  void failBand(int band, PF_Err error) {
    bandError[size_t(band)] = error;
    int seen = firstFailedBand.load();
    while (band < seen && !firstFailedBand.compare_exchange_weak(seen, band)) {
    }
  }

  // One worker thread (or the calling thread): takes bands until none is left or worth running.
  void work() {
    CurrentHostScope currentHost(host);
    HostCodeScope hostCode;
    SampleCountBatch sampleCounts(host);
    for (;;) {
      const int band = nextBand.fetch_add(1);
      if (band >= bands || firstFailedBand.load() < band) return;
      try {
        runRows(band);
      } catch (...) {
        failBand(band, PF_Err_INTERNAL_STRUCT_DAMAGED);
      }
    }
  }

  void runRows(int band) {
    // Stands in for source pixels outside the source world (and for a missing source); it is
    // cleared before each use, so a pixel function that writes into it changes nothing.
    Pixel outside;
    const int32_t left = area.left;
    const int32_t right = area.right;
    const int32_t srcLeft = src != nullptr ? std::clamp(left, 0, std::max(src->width, 0)) : 0;
    const int32_t srcRight = src != nullptr ? std::clamp(right, srcLeft, std::max(src->width, 0)) : 0;
    const int32_t top = int32_t(area.top + int64_t{band} * bandRows);
    const int32_t end = int32_t(std::min<int64_t>(area.bottom, int64_t{top} + bandRows));
    for (int32_t y = top; y < end; ++y) {
      if (firstFailedBand.load(std::memory_order_relaxed) < band) return;
      Pixel* out = pixelRow<Pixel>(*dst, y) + left;
      Pixel* in = nullptr;
      const bool sourceRow = src != nullptr && y < src->height && srcLeft < srcRight;
      if (sourceRow) in = pixelRow<Pixel>(*src, y);
      for (int32_t x = left; x < right; ++x, ++out) {
        Pixel* inPixel = &outside;
        if (sourceRow && x >= srcLeft && x < srcRight) {
          inPixel = in + x;
        } else {
          std::memset(&outside, 0, sizeof outside);
        }
        PF_Err error;
        {
          PluginCodeScope pluginCode;
          error = pixelFunction(refcon, x, y, inPixel, out);
        }
        if (error != PF_Err_NONE) {
          failBand(band, error);
          return;
        }
      }
    }
  }
};

template <class Pixel>
PF_Err runIteration(HostContext* host, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PixelFunc<Pixel> pixelFunction, PF_EffectWorld* dst) {
  constexpr PixelDepth depth = IterDepth<Pixel>::depth;
  if (pixelFunction == nullptr || depthOfWorld(dst) != depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (src != nullptr && depthOfWorld(src) != depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (host != nullptr) {
    if (const PF_Err fault = host->faults.iterateFault(depth); fault != PF_Err_NONE) return fault;
  }
  // A null area is the whole destination world, as for fill and copy.
  const Rect whole{0, 0, dst->width, dst->height};
  IterationJob<Pixel> job;
  job.area = intersect(area != nullptr ? Rect::from(*area) : whole, whole);
  if (job.area.empty()) return PF_Err_NONE;
  job.host = host;
  job.src = src;
  job.dst = dst;
  job.refcon = refcon;
  job.pixelFunction = pixelFunction;
  const int64_t rows = job.area.height();
  const int threads = int(std::min<int64_t>(host != nullptr ? std::max(host->iterationThreads, 1) : 1, rows));
  // About eight bands per thread, at most 16 rows each.
  job.bandRows = int32_t(std::clamp<int64_t>(rows / (int64_t{threads} * 8), 1, 16));
  job.bands = int((rows + job.bandRows - 1) / job.bandRows);
  job.firstFailedBand = job.bands;
  job.bandError.assign(size_t(job.bands), PF_Err_NONE);

  std::vector<std::thread> workers;
  workers.reserve(size_t(threads - 1));
  for (int worker = 1; worker < threads; ++worker) {
    try {
      workers.emplace_back([&job] { job.work(); });
    } catch (const std::exception&) {
      break;  // no more threads: those running (and the calling thread) share all bands
    }
  }
  job.work();
  for (std::thread& worker : workers) worker.join();

  const int failed = job.firstFailedBand.load();
  return failed < job.bands ? job.bandError[size_t(failed)] : PF_Err_NONE;
}


template <class Pixel>
PF_Err iterateCallback(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                       const PF_Rect* area, void* refcon, PixelFunc<Pixel> pix_fn, PF_EffectWorld* dst) {
  HostCodeScope hostCode;
  HostContext* host = HostContext::fromInData(in_data);
  PF_Err result = PF_Err_INTERNAL_STRUCT_DAMAGED;
  try {
    result = runIteration<Pixel>(host, src, area, refcon, pix_fn, dst);
  } catch (const std::bad_alloc&) {
    result = PF_Err_OUT_OF_MEMORY;
  } catch (...) {
  }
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
