/*
 * Fills a clipped rectangle with one pixel value and copies rectangles between pixel views,
 * clearing destination pixels that have no source. A copy first works out a plan, the clipped
 * target and its offset to the source, and then writes each target row from that plan alone. The
 * serial path picks a row order that suits a copy within one buffer. The threaded path shares the
 * read-only plan between workers, which take bands of rows, and falls back to the serial path when
 * the memory may overlap.
 */
#include "host_pixel_services/fill_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host_pixel_services/row_workers.h"

namespace tesselon::pixel_services {
namespace {

// A rectangle in 64-bit coordinates, so that widths and offsets of int32 rectangles never wrap.
struct Span2D {
  int64_t left = 0, top = 0, right = 0, bottom = 0;

  // An inverted rectangle counts as empty too, so width() and height() are positive wherever this
  // is false.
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

Span2D intersect(const Span2D& a, const Span2D& b) {
  const Span2D out{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
  // Empty results become all zeros, so left never exceeds right; the std::clamp calls in
  // copyPlanOf need ordered bounds even when nothing is left to write.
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
  const size_t rowLength = size_t(target.width()) * sizeof(Pixel);
  for (int64_t y = target.top + 1; y < target.bottom; ++y) {
    std::memcpy(dst.row(y) + target.left, first, rowLength);
  }
}

namespace {

// A copy worked out once: the target rows it writes, and for each of them where it reads.
template <class Pixel>
struct CopyPlan {
  PixelBuffer<Pixel> src, dst;
  Span2D target;           // the destination pixels written, inside dst
  int64_t dx = 0, dy = 0;  // offset from destination to source coordinates
  int64_t inLeft = 0, inRight = 0;  // the target's columns whose source lies inside src

  void copyRow(int64_t y) const {
    auto clear = [](Pixel* from, int64_t count) {
      std::memset(static_cast<void*>(from), 0, size_t(count) * sizeof(Pixel));
    };
    Pixel* out = dst.row(y);
    const int64_t sy = y + dy;
    // With no source row or no source columns, the whole target row becomes transparent black.
    if (sy < 0 || sy >= src.height || inLeft >= inRight) {
      clear(out + target.left, target.width());
      return;
    }
    // memmove, and before the clearing: a copy within one buffer may overlap itself.
    std::memmove(static_cast<void*>(out + inLeft), src.row(sy) + inLeft + dx, size_t(inRight - inLeft) * sizeof(Pixel));
    clear(out + target.left, inLeft - target.left);
    clear(out + inRight, target.right - inRight);
  }
};

template <class Pixel>
CopyPlan<Pixel> copyPlanOf(const PixelBuffer<Pixel>& src, const PixelBuffer<Pixel>& dst, const PF_LRect* srcRect,
                           const PF_LRect* dstRect) {
  CopyPlan<Pixel> plan{src, dst, {}, 0, 0, 0, 0};
  const Span2D from = rectOr(srcRect, src);
  const Span2D to = rectOr(dstRect, dst);
  // The plan's target is still empty here, which makes both copy functions return without writing.
  if (from.empty() || to.empty()) return plan;
  const int64_t width = std::min(from.width(), to.width());
  const int64_t height = std::min(from.height(), to.height());
  // Taken from the unclipped corners, so clipping the target does not shift the picture: with
  // from.left 0 and to.left -2, dx is 2 and destination column 0 reads source column 2.
  plan.dx = from.left - to.left;
  plan.dy = from.top - to.top;
  plan.target = intersect(Span2D{to.left, to.top, to.left + width, to.top + height}, boundsOf(dst));
  // Source column 0 lands at destination column -dx, and source column width at width - dx. With a
  // source 10 wide, dx 8 and target columns 0 to 5, inLeft is 0 and inRight is 2: columns 0 and 1
  // are copied, 2 to 4 cleared.
  plan.inLeft = std::clamp<int64_t>(int64_t{0} - plan.dx, plan.target.left, plan.target.right);
  // The lower bound inLeft keeps the range from inverting, so copyRow gets no negative counts.
  plan.inRight = std::clamp<int64_t>(int64_t{src.width} - plan.dx, plan.inLeft, plan.target.right);
  return plan;
}

// Within one buffer, rows are taken before they are overwritten.
template <class Pixel>
void copyInOrder(const CopyPlan<Pixel>& plan) {
  const Span2D& target = plan.target;
  if (target.empty()) return;
  // With dy -1, row 5 reads row 4, so row 5 must be written before row 4 is; hence bottom to top.
  if (plan.src.data == plan.dst.data && plan.dy < 0) {
    for (int64_t y = target.bottom - 1; y >= target.top; --y) plan.copyRow(y);
  } else {
    for (int64_t y = target.top; y < target.bottom; ++y) plan.copyRow(y);
  }
}

// Whether two buffers' pixel memory may share bytes; rows laid out upwards count as sharing.
template <class Pixel>
bool mayOverlap(const PixelBuffer<Pixel>& a, const PixelBuffer<Pixel>& b) {
  if (a.rowBytes < 0 || b.rowBytes < 0) return true;
  auto end = [](const PixelBuffer<Pixel>& p) {
    // The last row counts only its pixels, without padding.
    return p.data + (p.height > 0 ? (p.height - 1) * p.rowBytes + int64_t{p.width} * int64_t(sizeof(Pixel)) : 0);
  };
  return a.data < end(b) && b.data < end(a);
}

}  // namespace

template <class Pixel>
void copy(const PixelBuffer<Pixel>& src, const PixelBuffer<Pixel>& dst, const PF_LRect* srcRect,
          const PF_LRect* dstRect) {
  copyInOrder(copyPlanOf(src, dst, srcRect, dstRect));
}

template <class Pixel>
void copy(const PixelBuffer<Pixel>& src, const PixelBuffer<Pixel>& dst, const PF_LRect* srcRect,
          const PF_LRect* dstRect, RowWorkers& workers, int threads) {
  const CopyPlan<Pixel> plan = copyPlanOf(src, dst, srcRect, dstRect);
  const Span2D& target = plan.target;
  if (target.empty()) return;
  // No more threads than rows; a count of zero or less ends up on the serial path below.
  const int participants = int(std::min<int64_t>(std::min(threads, workers.threads()), target.height()));
  // Bands finish in no fixed order, so with shared memory a row could be overwritten before
  // another thread has read it.
  if (participants <= 1 || mayOverlap(src, dst)) {
    copyInOrder(plan);
    return;
  }
  // The narrowing is lossless, as the target lies inside dst, whose height is an int32_t.
  RowBands bands(int32_t(target.top), int32_t(target.bottom), participants);
  workers.onEachThread(participants, [&] {
    for (int band = bands.take(); band >= 0; band = bands.take()) {
      for (int64_t y = bands.firstRowOf(band); y < bands.endRowOf(band); ++y) plan.copyRow(y);
    }
  });
}

#define TESSELON_FILL_COPY_FOR(Pixel)                                                                     \
  template void fill(const PixelBuffer<Pixel>&, const PF_LRect*, const Pixel&);                           \
  template void copy(const PixelBuffer<Pixel>&, const PixelBuffer<Pixel>&, const PF_LRect*, const PF_LRect*); \
  template void copy(const PixelBuffer<Pixel>&, const PixelBuffer<Pixel>&, const PF_LRect*, const PF_LRect*,  \
                     RowWorkers&, int);
// The template bodies are visible only here, so a further pixel type needs its own line to link.
TESSELON_FILL_COPY_FOR(PF_Pixel)
TESSELON_FILL_COPY_FOR(PF_Pixel16)
TESSELON_FILL_COPY_FOR(PF_PixelFloat)
#undef TESSELON_FILL_COPY_FOR

}  // namespace tesselon::pixel_services
