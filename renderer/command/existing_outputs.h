#pragma once
// What is on disk of a frame list's outputs: the frames whose output is finished, those still
// to render, and the temporary files that renders killed outright (kill -9, a node lost) left
// beside any of the list's outputs. A temporary file is recognised by its exact name only, so
// that no other file is ever taken for one, and one that a running render still holds open
// is never taken for a left-over.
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
  std::vector<int64_t> missing;  // in list order, the unfinished among them
  int64_t unfinished = 0;        // missing frames whose output exists but is empty or unreadable
  std::vector<std::filesystem::path> leftOvers;  // beside the list's outputs, done or missing
};

// An output is done when its name leads to a regular file (through symbolic links) that is
// not empty and whose header reads: the renderer renames each output into place only when it
// is whole, but a file left by something else (an empty file, a copy cut short) is no frame.
// Without readHeaders an output is done when it exists (for a render that replaces them all).
OutputSurvey surveyOutputs(const FrameList& frames, const SequencePattern& output, bool readHeaders = true);

// The frames as ranges, runs of frames at an even step gathered into one ("1-8", "5-9x2");
// none for no frames.
std::optional<FrameList> framesOf(const std::vector<int64_t>& frames);

// The list as --frames reads it, such as "1-8,17,20-30x2".
std::string frameListText(const FrameList& frames);

}  // namespace tesselon
