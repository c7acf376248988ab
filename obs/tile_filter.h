#pragma once
// The filter's description for OBS: its name, its properties made from the parameter table, and
// its callbacks for asynchronous sources (each frame, in the frame's own memory) and for
// synchronous ones (what the source draws, read back, rendered, and drawn again).
#include <obs-module.h>

namespace tesselon::obs {

// The source id OBS stores in a scene collection; it must never change.
inline constexpr const char* kFilterId = "tesselon_filter";

// Filled on every call; OBS copies it when the filter is registered.
obs_source_info tileFilterInfo();

}  // namespace tesselon::obs
