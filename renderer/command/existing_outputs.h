#pragma once
// What is on disk of a frame list's outputs: the frames whose output exists, those still
// missing, and the temporary files that renders killed outright (kill -9, a node lost) left
// beside the missing ones. A temporary file is recognised by its exact name only, so that no
// other file is ever taken for one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "renderer/command/frame_range.h"
#include "renderer/command/sequence_pattern.h"

namespace tesselon {

struct OutputSurvey {
  std::vector<int64_t> done;     // in list order
  std::vector<int64_t> missing;  // in list order
  std::vector<std::filesystem::path> leftOvers;  // beside missing outputs only
  int64_t missingWithLeftOvers = 0;              // missing frames that have any
};

// An output exists when its name leads to a regular file (through symbolic links); a complete
// one, since the renderer renames each output into place only when it is whole.
OutputSurvey surveyOutputs(const FrameList& frames, const SequencePattern& output);

// The frames as ranges, runs of frames at an even step gathered into one ("1-8", "5-9x2");
// none for no frames.
std::optional<FrameList> framesOf(const std::vector<int64_t>& frames);

// The list as --frames reads it, such as "1-8,17,20-30x2".
std::string frameListText(const FrameList& frames);

}  // namespace tesselon
