/*
 * Limits one rectangle to another, edge by edge: with bounds 0..100, a span of 150..200 becomes
 * 100..100, which isEmptyRect then reports as empty.
 */
#include "plugin/rect_clamp.h"

namespace tesselon {
namespace {

A_long clampInto(A_long value, A_long low, A_long high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

}  // namespace

void clampRectInto(const PF_LRect& bounds, PF_LRect& r) {
  // clampInto needs low <= high, which inverted bounds would not give.
  if (isEmptyRect(bounds)) {
    r = bounds;
    return;
  }
  r.left = clampInto(r.left, bounds.left, bounds.right);
  r.right = clampInto(r.right, bounds.left, bounds.right);
  r.top = clampInto(r.top, bounds.top, bounds.bottom);
  r.bottom = clampInto(r.bottom, bounds.top, bounds.bottom);
}

}  // namespace tesselon
