/*
 * Decides which frames of a job to render and reports how many of its outputs are finished. Both
 * entry points narrow the frame list to the job's chunk, if it has one, and survey the disk for
 * that part. selectFrames also clears left-over temporary files and tells the user on stderr,
 * while describeFrameStatus only builds a text and a flag. No list from selectFrames means there
 * is nothing to render.
 */
#include "renderer/command/frame_selection.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "renderer/command/existing_outputs.h"

namespace tesselon {
namespace {

void say(const std::string& message) { std::fprintf(stderr, "tesselon-render: %s\n", message.c_str()); }

std::string framesWord(int64_t n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

std::optional<FrameList> framesOfPart(const RenderJob& job) {
  if (!job.chunk) return job.frames;
  std::optional<FrameList> part = chunkOf(job.frames, *job.chunk);
  if (!part) {
    say("part " + std::to_string(job.chunk->index + 1) + " of " + std::to_string(job.chunk->count) + " of " +
        framesWord(job.frames.count()) + " holds no frames; nothing to render");
  }
  return part;
}

// The part's own left-overs go, whether their frame is rendered now or found done; those of
// frames outside the part (another task's) stay.
int64_t removeLeftOvers(const RenderJob& job, const OutputSurvey& survey) {
  int64_t removed = 0;
  for (const std::filesystem::path& leftOver : survey.leftOvers) {
    // A dry run prints the path to stdout and leaves the count at 0, so no summary claims a
    // removal.
    if (job.dryRun) {
      std::printf("would remove the left-over temporary file %s\n", leftOver.c_str());
      continue;
    }
    std::error_code ec;
    // A file that is already gone gives false without an error, so it is neither counted nor
    // warned about. A removal that fails only warns, and the run goes on.
    if (std::filesystem::remove(leftOver, ec)) {
      ++removed;
    } else if (ec) {
      say("warning: " + leftOver.string() + ": cannot remove the left-over temporary file (" + ec.message() + ")");
    }
  }
  return removed;
}

std::string removedWords(int64_t removed) {
  return "removed " + std::to_string(removed) + " left-over temporary file" + (removed == 1 ? "" : "s");
}

}  // namespace

std::optional<FrameList> selectFrames(const RenderJob& job) {
  std::optional<FrameList> part = framesOfPart(job);
  // Raw frames on standard output leave nothing on disk.
  if (!part || job.outputToStdout) return part;
  // Headers are read only when finished frames are to be skipped; otherwise the survey serves just
  // to find left-overs, and the whole part is returned.
  const OutputSurvey survey = surveyOutputs(*part, job.output, job.skipExisting);
  const int64_t removed = removeLeftOvers(job, survey);
  if (!job.skipExisting) {
    if (removed > 0) say(removedWords(removed));
    return part;
  }
  const int64_t skipped = int64_t(survey.done.size());
  std::string message;
  // With 7 of 10 done and 1 unfinished this reads "skipped 7 of 10 frames, whose output exists;
  // rendering 1 frame again ...".
  if (skipped > 0) message = "skipped " + std::to_string(skipped) + " of " + framesWord(part->count()) + ", whose output exists";
  if (survey.unfinished > 0) {
    message += (message.empty() ? "" : "; ") + std::string("rendering ") + framesWord(survey.unfinished) +
               " again whose output is empty or unreadable";
  }
  if (removed > 0) message += (message.empty() ? "" : "; ") + removedWords(removed);
  // The part holds at least one frame, so none missing means some were skipped, and the text
  // already has a beginning for the semicolon to follow.
  if (survey.missing.empty()) message += "; nothing to render";
  if (!message.empty()) say(message);
  return framesOf(survey.missing);
}

FrameStatus describeFrameStatus(const RenderJob& job) {
  // Calls chunkOf directly because framesOfPart would print a message for an empty part.
  const std::optional<FrameList> part = job.chunk ? chunkOf(job.frames, *job.chunk) : job.frames;
  OutputSurvey survey;
  // For an empty part the survey stays at its defaults, so the status reads 0 frames, none
  // missing, and counts as complete.
  if (part) survey = surveyOutputs(*part, job.output);
  const std::optional<FrameList> missing = framesOf(survey.missing);
  FrameStatus status;
  status.complete = survey.missing.empty();
  status.text = "frames: " + std::to_string(part ? part->count() : 0) + "\ndone: " + std::to_string(survey.done.size()) +
                "\nmissing: " + std::to_string(survey.missing.size()) +
                "\nleft as temporary files: " + std::to_string(survey.leftOvers.size()) +
                "\nmissing frames: " + (missing ? frameListText(*missing) : std::string("none")) + "\n";
  return status;
}

}  // namespace tesselon
