// The host's fill and copy. Rectangles are in the world's pixel coordinates; a null rectangle
// means the whole world, and every rectangle is clipped to its world, so nothing is written
// outside a world's pixels (row padding included).
#include <algorithm>
#include <cstring>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/driver/host_code_marker.h"
#include "headless_host/driver/host_context.h"
#include "headless_host/driver/pixel_format.h"

namespace tesselon::headless {
namespace {

Rect worldBounds(const PF_EffectWorld& world) { return Rect{0, 0, world.width, world.height}; }

std::byte* pixelAddress(const PF_EffectWorld& world, int64_t x, int64_t y, size_t pixelBytes) {
  return reinterpret_cast<std::byte*>(world.data) + y * world.rowbytes + x * int64_t(pixelBytes);
}

// The colour of a fill in the world's own depth: 8-bit and 16-bit colours are scaled to the
// world's range (rounded to nearest), float gets the fraction of full.
struct FillColour {
  PF_Pixel eight{};
  PF_Pixel16 sixteen{};
  PF_PixelFloat floating{};
};

A_u_short to16(A_u_char v) { return A_u_short((uint32_t{v} * 32768 + 127) / 255); }
A_u_char to8(A_u_short v) { return A_u_char((uint32_t{std::min<A_u_short>(v, 32768)} * 255 + 16384) / 32768); }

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
  f.floating = PF_PixelFloat{c.alpha / 32768.0f, c.red / 32768.0f, c.green / 32768.0f, c.blue / 32768.0f};
  return f;
}

PF_Err fillWorld(HostContext* host, const FillColour& colour, const PF_Rect* dst_rect, PF_EffectWorld* world) {
  const auto depth = depthOfWorld(world);
  if (!depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (host != nullptr && host->faults.fillFault() != PF_Err_NONE) return host->faults.fillFault();
  const Rect area = intersect(dst_rect != nullptr ? Rect::from(*dst_rect) : worldBounds(*world), worldBounds(*world));
  if (area.empty()) return PF_Err_NONE;
  const size_t pixelBytes = bytesPerPixel(*depth);
  const void* value = *depth == PixelDepth::Eight     ? static_cast<const void*>(&colour.eight)
                      : *depth == PixelDepth::Sixteen ? static_cast<const void*>(&colour.sixteen)
                                                      : static_cast<const void*>(&colour.floating);
  // The first row is filled pixel by pixel, the others are copies of it.
  std::byte* first = pixelAddress(*world, area.left, area.top, pixelBytes);
  for (int64_t x = 0; x < area.width(); ++x) std::memcpy(first + x * int64_t(pixelBytes), value, pixelBytes);
  const size_t rowLength = size_t(area.width()) * pixelBytes;
  for (int64_t y = area.top + 1; y < area.bottom; ++y) {
    std::memcpy(pixelAddress(*world, area.left, y, pixelBytes), first, rowLength);
  }
  return PF_Err_NONE;
}

template <class Colour>
PF_Err fillCallback(const char* name, PF_ProgPtr effect_ref, const Colour* color, const PF_Rect* dst_rect,
                    PF_EffectWorld* world, FillColour (*convert)(const Colour&)) {
  HostCodeScope hostCode;
  HostContext* host = HostContext::fromEffectRef(effect_ref);
  // No colour: transparent black.
  const PF_Err result = fillWorld(host, color != nullptr ? convert(*color) : FillColour{}, dst_rect, world);
  if (host != nullptr) {
    try {
      host->log.record(LoggedCall{
          name, {{"color", addressArg(color)}, {"dst_rect", rectArg(dst_rect)}, {"world", addressArg(world)}}, result});
    } catch (...) {
    }
  }
  return result;
}

// Copies the source rectangle to the destination rectangle, anchored at their top-left corners,
// over the smaller of their sizes. Destination pixels whose source lies outside the source world
// become transparent black, as the samplers treat the outside.
PF_Err copyWorld(HostContext* host, PF_EffectWorld* src, PF_EffectWorld* dst, const PF_Rect* src_rect,
                 const PF_Rect* dst_rect) {
  const auto depth = depthOfWorld(src);
  if (!depth || depthOfWorld(dst) != depth) return PF_Err_BAD_CALLBACK_PARAM;
  if (host != nullptr && host->faults.copyFault() != PF_Err_NONE) return host->faults.copyFault();
  const Rect from = src_rect != nullptr ? Rect::from(*src_rect) : worldBounds(*src);
  const Rect to = dst_rect != nullptr ? Rect::from(*dst_rect) : worldBounds(*dst);
  if (from.empty() || to.empty()) return PF_Err_NONE;
  const int64_t width = std::min(from.width(), to.width());
  const int64_t height = std::min(from.height(), to.height());
  // Offset from destination to source coordinates.
  const int64_t dx = int64_t{from.left} - to.left;
  const int64_t dy = int64_t{from.top} - to.top;
  const Rect target = intersect(
      Rect{to.left, to.top, int32_t(to.left + width), int32_t(to.top + height)}, worldBounds(*dst));
  if (target.empty()) return PF_Err_NONE;
  const size_t pixelBytes = bytesPerPixel(*depth);
  // The source columns of the target that lie inside the source world.
  const int64_t inLeft = std::clamp<int64_t>(int64_t{0} - dx, target.left, target.right);
  const int64_t inRight = std::clamp<int64_t>(int64_t{src->width} - dx, inLeft, target.right);
  auto copyRow = [&](int64_t y) {
    std::byte* out = pixelAddress(*dst, 0, y, pixelBytes);
    const int64_t sy = y + dy;
    if (sy < 0 || sy >= src->height || inLeft >= inRight) {
      std::memset(out + target.left * int64_t(pixelBytes), 0, size_t(target.width()) * pixelBytes);
      return;
    }
    // memmove, and before the clearing: a copy within one world may overlap itself.
    std::memmove(out + inLeft * int64_t(pixelBytes), pixelAddress(*src, inLeft + dx, sy, pixelBytes),
                 size_t(inRight - inLeft) * pixelBytes);
    std::memset(out + target.left * int64_t(pixelBytes), 0, size_t(inLeft - target.left) * pixelBytes);
    std::memset(out + inRight * int64_t(pixelBytes), 0, size_t(target.right - inRight) * pixelBytes);
  };
  // Within one world, rows are taken before they are overwritten.
  const bool bottomUp = src->data == dst->data && dy < 0;
  if (bottomUp) {
    for (int64_t y = target.bottom - 1; y >= target.top; --y) copyRow(y);
  } else {
    for (int64_t y = target.top; y < target.bottom; ++y) copyRow(y);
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
