#pragma once
#include "host_interface/ae_effect.h"

namespace tesselon {

inline bool isEmptyRect(const PF_LRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Clamps each member of r into bounds on its own: overlapping rectangles become their
// intersection, one lying to a side collapses onto that edge. An empty bounds is copied.
void clampRectInto(const PF_LRect& bounds, PF_LRect& r);

}  // namespace tesselon
