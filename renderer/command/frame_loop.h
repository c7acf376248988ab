#pragma once
// Renders the frames of a job one after another, writing each on a thread of its own while the
// next frames are read and rendered. Before any frame it checks what the whole
// job reads and writes: every output's folder, what each output name refers to (a file that
// is also an input, a read-only file, a file that --no-clobber keeps, anything but a regular
// file are refused) and what the output format holds of the render (a warning, or with
// --strict an error, for depth, alpha and colour space it cannot hold). Then for each frame
// the input (read once when it is not a sequence), scaled to the render scale and brought to
// the render's depth, goes through the plug-in at the frame's time, and the output is
// written beside its target and renamed into place, so that a failure leaves no partial image.
#include "renderer/image_io/expected.h"
#include "renderer/command/plugin_session.h"
#include "renderer/command/render_job.h"

namespace tesselon {

// Warnings and, with --verbose, what happens go to stderr; --dry-run's list of what would be
// rendered goes to stdout.
Status renderFrames(PluginSession& session, const RenderJob& job);

}  // namespace tesselon
