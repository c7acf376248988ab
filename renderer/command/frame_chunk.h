#pragma once
// One of N equal parts of a frame list, for renders split into jobs that each take a part:
// "--chunk 3/8" is the third of eight, and "--chunk slurm" the part of the Slurm array task
// that runs the renderer. Parts are taken by position in the list, so that every frame of
// any list (ranges, steps, lists) falls in exactly one part and the parts differ in size by
// one frame at most.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "renderer/command/frame_range.h"
#include "image_io/expected.h"

namespace tesselon {

struct FrameChunk {
  int64_t index = 0;  // from 0 to count - 1
  int64_t count = 1;
};

// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// "K/N" with K from 1 to N, or "slurm": part SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1
// of SLURM_ARRAY_TASK_COUNT, for an array of consecutive task ids (such as --array=1-8 or
// --array=0-99%10). Errors name the value or the variable at fault.
Expected<FrameChunk> parseFrameChunk(std::string_view text, const EnvironmentLookup& environment);

// The frames of the part in list order; none when the part is empty (more parts than frames).
std::optional<FrameList> chunkOf(const FrameList& frames, FrameChunk chunk);

}  // namespace tesselon
