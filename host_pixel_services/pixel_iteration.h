#pragma once
// The host's pixel iteration over a pool of row workers: a pixel function is called once for
// every pixel of an area (in destination coordinates, clipped to the destination), with the
// source pixel at the same coordinates. The first non-zero result stops the iteration and is
// returned; when several bands fail, the earliest band's error wins, which is the error a single
// thread would have met first. Allocates nothing.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "host_interface/ae_effect.h"
#include "host_pixel_services/pixel_buffer.h"
#include "host_pixel_services/row_workers.h"

namespace tesselon::pixel_services {

template <class Pixel>
using PixelFunction = PF_Err (*)(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out);

// What a host wraps around the work: onThread(body) runs body on each thread taking part (for
// per-thread state), callPixel makes one call of the pixel function. These do nothing more.
struct PlainIterationHooks {
  template <class Body>
  void onThread(Body&& body) {
    body();
  }
  template <class Pixel>
  PF_Err callPixel(PixelFunction<Pixel> function, void* refcon, A_long x, A_long y, Pixel* in, Pixel* out) {
    return function(refcon, x, y, in, out);
  }
};

// Calls function(refcon, x, y, in, out) for every pixel of area (null: the whole of dst) inside
// dst, on at most `threads` of the pool's threads. in is the source pixel at (x, y); where src is
// null or (x, y) lies outside it, in points at a transparent black pixel cleared before each use,
// so a function that writes into it changes nothing. An exception from the function stops the
// iteration with PF_Err_INTERNAL_STRUCT_DAMAGED.
template <class Pixel, class Hooks = PlainIterationHooks>
PF_Err iteratePixels(RowWorkers& workers, int threads, const PixelBuffer<Pixel>* src, const PixelBuffer<Pixel>& dst,
                     const PF_LRect* area, void* refcon, PixelFunction<Pixel> function, Hooks&& hooks = {}) {
  const int32_t left = area != nullptr ? std::max(area->left, 0) : 0;
  const int32_t top = area != nullptr ? std::max(area->top, 0) : 0;
  const int32_t right = area != nullptr ? std::min(area->right, dst.width) : dst.width;
  const int32_t bottom = area != nullptr ? std::min(area->bottom, dst.height) : dst.height;
  if (left >= right || top >= bottom) return PF_Err_NONE;
  const int participants = int(std::min<int64_t>(std::clamp(threads, 1, workers.threads()), int64_t{bottom} - top));
  RowBands bands(top, bottom, participants);
  // The lowest failed band in the high half and its error in the low half, so that the smaller
  // value is the earlier failure; no band failed while the band part equals the band count.
  std::atomic<uint64_t> firstFailure{uint64_t(bands.count()) << 32};
  auto failedBefore = [&](int band) { return int64_t(firstFailure.load(std::memory_order_relaxed) >> 32) < band; };
  auto fail = [&](int band, PF_Err error) {
    const uint64_t failure = (uint64_t(band) << 32) | uint32_t(error);
    uint64_t seen = firstFailure.load();
    while (failure < seen && !firstFailure.compare_exchange_weak(seen, failure)) {
    }
  };
  const int32_t srcLeft = src != nullptr ? std::clamp(left, 0, std::max(src->width, 0)) : 0;
  const int32_t srcRight = src != nullptr ? std::clamp(right, srcLeft, std::max(src->width, 0)) : 0;
  auto runBand = [&](int band) {
    Pixel outside;
    for (int32_t y = bands.firstRowOf(band), end = bands.endRowOf(band); y < end; ++y) {
      if (failedBefore(band)) return;
      Pixel* out = dst.row(y) + left;
      Pixel* in = nullptr;
      const bool sourceRow = src != nullptr && y < src->height && srcLeft < srcRight;
      if (sourceRow) in = src->row(y);
      for (int32_t x = left; x < right; ++x, ++out) {
        Pixel* inPixel = &outside;
        if (sourceRow && x >= srcLeft && x < srcRight) {
          inPixel = in + x;
        } else {
          std::memset(static_cast<void*>(&outside), 0, sizeof outside);
        }
        const PF_Err error = hooks.callPixel(function, refcon, x, y, inPixel, out);
        if (error != PF_Err_NONE) {
          fail(band, error);
          return;
        }
      }
    }
  };
  workers.onEachThread(participants, [&] {
    hooks.onThread([&] {
      for (int band = bands.take(); band >= 0 && !failedBefore(band); band = bands.take()) {
        try {
          runBand(band);
          // A host that shows progress counts the rows as each band is done.
          if constexpr (requires { hooks.rowsDone(int32_t{}); }) {
            hooks.rowsDone(bands.endRowOf(band) - bands.firstRowOf(band));
          }
        } catch (...) {
          fail(band, PF_Err_INTERNAL_STRUCT_DAMAGED);
        }
      }
    });
  });
  const uint64_t failure = firstFailure.load();
  return int64_t(failure >> 32) < bands.count() ? PF_Err(uint32_t(failure)) : PF_Err_NONE;
}

}  // namespace tesselon::pixel_services
