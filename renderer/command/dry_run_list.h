#pragma once
// --dry-run's list: each frame's input and output, whether it replaces an existing file, and
// with --verbose the effect's values at the frame.
#include "renderer/command/plugin_session.h"
#include "renderer/command/render_job.h"

namespace tesselon {

// On standard output, or on standard error when standard output carries frames.
void listDryRun(const RenderJob& job, const PluginSession& session);

}  // namespace tesselon
