#pragma once
// Renders the frames of a job one after another. Before any frame, the job's plan checks
// what the whole job reads and writes (job_plan.h); then for each frame the input
// (input_source.h) goes through the plug-in at the frame's time, the render is checked against
// what the output format holds, and it is written on a thread of its own (pending_write.h)
// while the next frames are read and rendered, beside its target and renamed into place, so
// that a failure leaves no partial image.
#include "image_io/expected.h"
#include "renderer/command/plugin_session.h"
#include "renderer/command/render_job.h"

namespace tesselon {

// Warnings and, with --verbose, what happens go to stderr; --dry-run's list of what would be
// rendered goes to stdout.
Status renderFrames(PluginSession& session, const RenderJob& job);

}  // namespace tesselon
