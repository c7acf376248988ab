/*
 * Prints what a render would do, normally one line for each frame, without rendering. It walks the
 * job's frame list, expands the output name and checks whether that target exists; with verbose it
 * also reads the effect's values from the session's store at the frame's time. Raw input gets a
 * single line for the whole stream.
 */
#include "renderer/command/dry_run_list.h"

#include <cstdio>
#include <string>

#include "renderer/command/folder_listing.h"
#include "renderer/command/job_plan.h"
#include "image_io/output_target.h"

namespace tesselon {
namespace {

// The effect's values at a frame as the plug-in gets them: "rotation 30, cut-tiles on".
std::string effectValuesAt(const PluginSession& session, int64_t frame) {
  std::string text;
  const double seconds = double(frame) / double(kFramesPerSecond);
  for (const DeclaredParameter& p : session.parameters()) {
    // The same test decides which parameters become options, so each name listed here is one that
    // can be typed.
    if (p.kind == ParameterKind::Other || p.optionName.empty()) continue;
    const double value = session.store().valueAtSeconds(p.index, seconds);
    if (!text.empty()) text += ", ";
    text += p.optionName + " " + (p.kind == ParameterKind::Checkbox ? (value != 0 ? "on" : "off") : formatValue(value));
  }
  return text;
}

}  // namespace

void listDryRun(const RenderJob& job, const PluginSession& session) {
  // Standard output carries frames only.
  std::FILE* list = job.outputToStdout ? stderr : stdout;
  // Only the first frame number is given for a raw stream, and the return also skips the per-frame
  // effect values.
  if (job.rawInput) {
    std::fprintf(list, "frames from %lld on: standard input (%s) -> %s\n", static_cast<long long>(job.frames.first()),
                 describeLayout(*job.rawInput).c_str(), job.outputToStdout ? "standard output" : job.output.text().c_str());
    return;
  }
  // Kept outside the loop so that all frames share the same listings.
  FolderListings listings;
  for (int64_t i = 0; i < job.frames.count(); ++i) {
    const int64_t frame = job.frames.frameAt(i);
    const std::string target = job.outputToStdout ? "standard output" : job.output.expand(frame);
    bool replaces = false;
    // The listing rules out absent names, so only the others are resolved. A name that fails to
    // resolve is listed without the note, and no error is raised.
    if (!job.outputToStdout && listings.of(target) != Presence::Absent) {
      const Expected<OutputTarget> resolved = resolveOutputTarget(target);
      replaces = resolved.ok() && resolved.value().exists;
    }
    std::fprintf(list, "frame %lld: %s -> %s%s\n", static_cast<long long>(frame), inputName(job, frame).c_str(),
                 target.c_str(), replaces ? " (replaces the existing file)" : "");
    if (job.verbose) std::fprintf(list, "  %s\n", effectValuesAt(session, frame).c_str());
  }
}

}  // namespace tesselon
