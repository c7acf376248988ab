#pragma once
// The filter's settings as OBS stores them (one number or checkbox per key, in the effect's own
// units: per cent, degrees, on/off), and the frame renderer's values they stand for. Nothing
// here touches libobs, so that the mapping is tested on its own.
#include "engine/effect_parameters.h"
#include "frame_renderer/frame_values.h"

namespace tesselon::obs {

// Keys of the filter's own settings beside the effect's parameters (whose keys are the table's,
// such as "tile-size", so that a scene collection and a websocket client name them as the
// renderer's options do).
inline constexpr const char* kDraftKey = "draft";
inline constexpr const char* kDraftWhenLateKey = "draft-when-late";
inline constexpr const char* kThreadsKey = "threads";

// A parameter's value as the filter uses it: a NaN or an infinity counts as the default, a value
// outside the valid range is held at its end (OBS, like frei0r's hosts, cannot be refused), and
// the result is rounded to the 16.16 step the host stores, so that the same numbers give the
// same pixels as tesselon-render. A checkbox is on for any value but 0.
double heldEffectValue(const EffectParameter& parameter, double value);

// What a frame's render takes: every parameter held as above, square pixels (OBS's canvas has
// no pixel aspect of its own), high quality unless draft.
FrameValues frameValuesOf(const EffectValues& values, bool draft);

}  // namespace tesselon::obs
