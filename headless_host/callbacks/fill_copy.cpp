// The host's fill and copy: pixel_services' fill and copy (see host_pixel_services/fill_copy.h) on
// this host's worlds, with its depth checks, faults and call log.
#include <algorithm>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_workers.h"
#include "headless_host/state/host_code_marker.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/pixel_format.h"
#include "host_pixel_services/fill_copy.h"

namespace tesselon::headless {
namespace {

// The colour of a fill in the world's own depth: 8-bit and 16-bit colours are scaled to the
// world's range (rounded to nearest), float gets the fraction of full.
struct FillColour {
  PF_Pixel eight{};
  PF_Pixel16 sixteen{};
  PF_PixelFloat floating{};
};

// Adding 127 before dividing by 255 rounds to nearest: 128 gives (4194304 + 127) / 255 = 16448,
// and 255 gives exactly 32768, full in 16 bits.
A_u_short to16(A_u_char v) { return A_u_short((uint32_t{v} * 32768 + 127) / 255); }
// The clamp keeps the result within eight bits: without it 40000 would come out as 311 and wrap to
// 55. Adding half the divisor rounds to nearest, with halves going up: 16384 gives (4177920 +
// 16384) / 32768 = 128.
A_u_char to8(A_u_short v) { return A_u_char((uint32_t{std::min<A_u_short>(v, 32768)} * 255 + 16384) / 32768); }

// All three depths are worked out here, before the world's depth is known; fillWorld then picks
// one.
FillColour fromEight(const PF_Pixel& c) {
  FillColour f;
  f.eight = c;
  f.sixteen = PF_Pixel16{to16(c.alpha), to16(c.red), to16(c.green), to16(c.blue)};
  f.floating = PF_PixelFloat{c.alpha / 255.0f, c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f};
  return f;
}

FillColour fromSixteen(const PF_Pixel16& c) {
  FillColour f;
  f.eight = PF_Pixel{to8(c.alpha), to8(c.red), to8(c.green), to8(c.blue)};
  f.sixteen = c;
  // The fractions are taken from the unclamped channels, so a channel above 32768 gives a float
  // above 1, while its 8-bit form stops at 255.
  f.floating = PF_PixelFloat{c.alpha / 32768.0f, c.red / 32768.0f, c.green / 32768.0f, c.blue / 32768.0f};
  return f;
}

// The depth check comes first, so a world of no known depth gives a bad parameter error even while
// a fill fault is armed. An armed fault returns before a pixel is written.
PF_Err fillWorld(HostContext* host, const FillColour& colour, const PF_Rect* dst_rect, PF_EffectWorld* world) {
  const auto depth = depthOfWorld(world);
  if (!depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (host != nullptr && host->faults.fillFault() != PF_Err_NONE) return host->faults.fillFault();
  switch (*depth) {
    case PixelDepth::Eight: pixel_services::fill(pixel_services::bufferOf<PF_Pixel>(*world), dst_rect, colour.eight); break;
    case PixelDepth::Sixteen:
      pixel_services::fill(pixel_services::bufferOf<PF_Pixel16>(*world), dst_rect, colour.sixteen);
      break;
    case PixelDepth::Float:
      pixel_services::fill(pixel_services::bufferOf<PF_PixelFloat>(*world), dst_rect, colour.floating);
      break;
  }
  return PF_Err_NONE;
}

// The colour's type need not match the world's depth: an 8-bit colour given for a float world is
// written as its fraction of full, through convert.
template <class Colour>
PF_Err fillCallback(const char* name, PF_ProgPtr effect_ref, const Colour* color, const PF_Rect* dst_rect,
                    PF_EffectWorld* world, FillColour (*convert)(const Colour&)) {
  HostCodeScope hostCode;
  HostContext* host = HostContext::fromEffectRef(effect_ref);
  // No colour: transparent black.
  const PF_Err result = fillWorld(host, color != nullptr ? convert(*color) : FillColour{}, dst_rect, world);
  // Building the log entry can allocate and so throw. The exception is dropped here: the fill is
  // already done, and its result stands even when the entry is lost.
  if (host != nullptr) {
    try {
      host->log.record(LoggedCall{
          name, {{"color", addressArg(color)}, {"dst_rect", rectArg(dst_rect)}, {"world", addressArg(world)}}, result});
    } catch (...) {
    }
  }
  return result;
}

// On the host's iteration threads, as a host copies a large world on its own threads.
template <class Pixel>
void copyPixels(HostContext* host, const PF_EffectWorld& src, const PF_EffectWorld& dst, const PF_Rect* src_rect,
                const PF_Rect* dst_rect) {
  // The destination's height sets the limit: with 8 iteration threads, a destination of 3 rows is
  // copied on at most 3.
  const int threads = hostThreadsFor(host, dst.height);
  // The pool can hold more threads than this copy should use, so the count is passed on beside it.
  withHostWorkers(host, threads, [&](pixel_services::RowWorkers& workers) {
    pixel_services::copy(pixel_services::bufferOf<Pixel>(src), pixel_services::bufferOf<Pixel>(dst), src_rect,
                         dst_rect, workers, threads);
  });
}

PF_Err copyWorld(HostContext* host, PF_EffectWorld* src, PF_EffectWorld* dst, const PF_Rect* src_rect,
                 const PF_Rect* dst_rect) {
  const auto depth = depthOfWorld(src);
  // Nothing is converted in a copy, so both worlds must share one depth. A destination of no known
  // depth compares as empty and is refused by the same test.
  if (!depth || depthOfWorld(dst) != depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (host != nullptr && host->faults.copyFault() != PF_Err_NONE) return host->faults.copyFault();
  switch (*depth) {
    case PixelDepth::Eight: copyPixels<PF_Pixel>(host, *src, *dst, src_rect, dst_rect); break;
    case PixelDepth::Sixteen: copyPixels<PF_Pixel16>(host, *src, *dst, src_rect, dst_rect); break;
    case PixelDepth::Float: copyPixels<PF_PixelFloat>(host, *src, *dst, src_rect, dst_rect); break;
  }
  return PF_Err_NONE;
}

}  // namespace

namespace callbacks {

PF_Err fill(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world) {
  return fillCallback("fill", effect_ref, color, dst_rect, world, &fromEight);
}

PF_Err fill16(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect, PF_EffectWorld* world) {
  return fillCallback("fill16", effect_ref, color, dst_rect, world, &fromSixteen);
}

PF_Err copy(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_rect, PF_Rect* dst_rect) {
  HostCodeScope hostCode;
  // With a null effect_ref the copy still runs, on the calling thread alone, with no faults
  // applied and nothing logged.
  HostContext* host = HostContext::fromEffectRef(effect_ref);
  const PF_Err result = copyWorld(host, src, dst, src_rect, dst_rect);
  if (host != nullptr) {
    try {
      host->log.record(LoggedCall{"copy",
                                  {{"src", addressArg(src)},
                                   {"dst", addressArg(dst)},
                                   {"src_rect", rectArg(src_rect)},
                                   {"dst_rect", rectArg(dst_rect)}},
                                  result});
    } catch (...) {
    }
  }
  return result;
}

}  // namespace callbacks
}  // namespace tesselon::headless
