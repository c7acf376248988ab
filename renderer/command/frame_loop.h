#pragma once
// Renders the frames of a job one after another: for each, the input (read once when it is
// not a sequence), scaled to the render scale and brought to the render's depth, goes
// through the plug-in at the frame's time, and the output is written beside its target and
// renamed into place, so that a failure leaves no partial image.
#include "renderer/image_io/expected.h"
#include "renderer/command/plugin_session.h"
#include "renderer/command/render_job.h"

namespace tesselon {

Status renderFrames(PluginSession& session, const RenderJob& job);

}  // namespace tesselon
