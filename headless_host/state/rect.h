#pragma once
// A rectangle value of our own, comparable and printable, for settings, the call log and tests.
// Converts to and from the host's PF_LRect (same member order: left, top, right, bottom).
#include <cstdint>
#include <ostream>

#include "host_interface/pf_basic_types.h"

namespace tesselon::headless {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool empty() const { return left >= right || top >= bottom; }
  int64_t width() const { return int64_t{right} - left; }
  int64_t height() const { return int64_t{bottom} - top; }
  PF_LRect toLRect() const { return PF_LRect{left, top, right, bottom}; }
  static Rect from(const PF_LRect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

  friend bool operator==(const Rect&, const Rect&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
  }
};

// The part of r inside bounds; (0, 0, 0, 0) when they do not overlap.
inline Rect intersect(const Rect& r, const Rect& bounds) {
  Rect out{r.left > bounds.left ? r.left : bounds.left, r.top > bounds.top ? r.top : bounds.top,
           r.right < bounds.right ? r.right : bounds.right, r.bottom < bounds.bottom ? r.bottom : bounds.bottom};
  return out.empty() ? Rect{} : out;
}

}  // namespace tesselon::headless
