#pragma once
// The checks of every frame's files made before the first frame is rendered, so that a long
// render does not stop part way for a fault that was there from the start. Each folder is
// listed once, so that the largest frame list allowed is checked in seconds.
#include "renderer/command/render_job.h"
#include "image_io/expected.h"

namespace tesselon {

// Every output's folder exists and takes new files; no output is one of the input's frames
// (it would be gone, or half-written, when read); an existing output may be replaced under
// --force and --no-clobber. Errors name the first output at fault.
Status checkOutputFiles(const RenderJob& job);

// Every frame of an input sequence exists and, with readHeaders (a dry run, which reads no
// pixels), has a header that can be read. The error lists the frames at fault by name, one
// per line, and says how many of the list's frames they are.
Status checkInputFrames(const RenderJob& job, bool readHeaders);

}  // namespace tesselon
