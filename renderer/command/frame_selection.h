#pragma once
// The frames one run renders out of the list given: the part that --chunk names, and of it,
// with --skip-existing, only the frames whose output is missing, so that a render that was
// cancelled, killed or lost with its node is finished by running it again. Finished outputs
// are never rewritten then. Either way the renderer's own temporary files left beside the
// part's outputs are removed first.
#include <optional>
#include <string>

#include "renderer/command/frame_range.h"
#include "renderer/command/render_job.h"
#include "image_io/expected.h"

namespace tesselon {

// The frames to render; none when nothing is left (an empty part, or every output there),
// which is said on stderr, as are the frames skipped and the temporary files removed (under
// --dry-run they are named and kept).
std::optional<FrameList> selectFrames(const RenderJob& job);

// What --frame-status prints for the part of the list this run would take: lines
// "frames: N", "done: N", "missing: N", "left as temporary files: N" (the left-over temporary
// files beside the part's outputs) and "missing frames: LIST" as --frames reads it ("none"
// when none is missing); and whether every frame is done, for the exit status.
struct FrameStatus {
  std::string text;
  bool complete = false;
};
FrameStatus describeFrameStatus(const RenderJob& job);

}  // namespace tesselon
