#include "pixel_services/fill_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tesselon::pixel_services {
namespace {

// A rectangle in 64-bit coordinates, so that widths and offsets of int32 rectangles never wrap.
struct Span2D {
  int64_t left = 0, top = 0, right = 0, bottom = 0;

  bool empty() const { return left >= right || top >= bottom; }
  int64_t width() const { return right - left; }
  int64_t height() const { return bottom - top; }
};

template <class Pixel>
Span2D boundsOf(const PixelBuffer<Pixel>& buffer) {
  return Span2D{0, 0, buffer.width, buffer.height};
}

template <class Pixel>
Span2D rectOr(const PF_LRect* rect, const PixelBuffer<Pixel>& buffer) {
  return rect != nullptr ? Span2D{rect->left, rect->top, rect->right, rect->bottom} : boundsOf(buffer);
}

// Disjoint inputs give the all-zero span rather than one with negative sizes, so left <= right and
// top <= bottom hold for every result.
Span2D intersect(const Span2D& a, const Span2D& b) {
  const Span2D out{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
  return out.empty() ? Span2D{} : out;
}

}  // namespace

template <class Pixel>
void fill(const PixelBuffer<Pixel>& dst, const PF_LRect* area, const Pixel& value) {
  const Span2D target = intersect(rectOr(area, dst), boundsOf(dst));
  if (target.empty()) return;
  // The first row is filled pixel by pixel, the others are copies of it.
  Pixel* first = dst.row(target.top) + target.left;
  std::fill(first, first + target.width(), value);
  // Counts only the target's pixels, so row padding and pixels beside the area keep their bytes.
  const size_t rowLength = size_t(target.width()) * sizeof(Pixel);
  for (int64_t y = target.top + 1; y < target.bottom; ++y) {
    std::memcpy(dst.row(y) + target.left, first, rowLength);
  }
}

template <class Pixel>
void copy(const PixelBuffer<Pixel>& src, const PixelBuffer<Pixel>& dst, const PF_LRect* srcRect,
          const PF_LRect* dstRect) {
  const Span2D from = rectOr(srcRect, src);
  const Span2D to = rectOr(dstRect, dst);
  if (from.empty() || to.empty()) return;
  const int64_t width = std::min(from.width(), to.width());
  const int64_t height = std::min(from.height(), to.height());
  // Offset from destination to source coordinates.
  const int64_t dx = from.left - to.left;
  const int64_t dy = from.top - to.top;
  const Span2D target = intersect(Span2D{to.left, to.top, to.left + width, to.top + height}, boundsOf(dst));
  if (target.empty()) return;
  // The source columns of the target that lie inside the source buffer.
  const int64_t inLeft = std::clamp<int64_t>(int64_t{0} - dx, target.left, target.right);
  const int64_t inRight = std::clamp<int64_t>(int64_t{src.width} - dx, inLeft, target.right);
  auto clear = [](Pixel* from, int64_t count) { std::memset(static_cast<void*>(from), 0, size_t(count) * sizeof(Pixel)); };
  auto copyRow = [&](int64_t y) {
    Pixel* out = dst.row(y);
    const int64_t sy = y + dy;
    if (sy < 0 || sy >= src.height || inLeft >= inRight) {
      clear(out + target.left, target.width());
      return;
    }
    // memmove, and before the clearing: a copy within one buffer may overlap itself.
    std::memmove(static_cast<void*>(out + inLeft), src.row(sy) + inLeft + dx, size_t(inRight - inLeft) * sizeof(Pixel));
    clear(out + target.left, inLeft - target.left);
    clear(out + inRight, target.right - inRight);
  };
  // Within one buffer, rows are taken before they are overwritten.
  const bool bottomUp = src.data == dst.data && dy < 0;
  if (bottomUp) {
    for (int64_t y = target.bottom - 1; y >= target.top; --y) copyRow(y);
  } else {
    for (int64_t y = target.top; y < target.bottom; ++y) copyRow(y);
  }
}

#define TESSELON_FILL_COPY_FOR(Pixel)                                           \
  template void fill(const PixelBuffer<Pixel>&, const PF_LRect*, const Pixel&); \
  template void copy(const PixelBuffer<Pixel>&, const PixelBuffer<Pixel>&, const PF_LRect*, const PF_LRect*);
TESSELON_FILL_COPY_FOR(PF_Pixel)
TESSELON_FILL_COPY_FOR(PF_Pixel16)
TESSELON_FILL_COPY_FOR(PF_PixelFloat)
#undef TESSELON_FILL_COPY_FOR

}  // namespace tesselon::pixel_services
