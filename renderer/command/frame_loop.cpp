#include "renderer/command/frame_loop.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "renderer/command/dry_run_list.h"
#include "renderer/command/input_source.h"
#include "renderer/command/job_plan.h"
#include "renderer/command/job_progress.h"
#include "renderer/command/pending_write.h"
#include "renderer/command/stage_times.h"
#include "image_io/channel_mapping.h"
#include "image_io/image_convert.h"
#include "image_io/raw_video.h"

namespace tesselon {
namespace {

bool transparent(const PF_Pixel8& p) { return p.alpha < kHostFull8; }
bool transparent(const PF_Pixel16& p) { return p.alpha < kHostFull16; }
bool transparent(const PF_PixelFloat& p) { return !(p.alpha >= 1.0f); }

bool hasTransparency(const Image& image) {
  return visitPixels(image, [](auto pixels) {
    for (const auto& p : pixels) {
      if (transparent(p)) return true;
    }
    return false;
  });
}

headless::RenderSettings settingsFor(const RenderJob& job, int64_t frame, const InputSource& input) {
  headless::RenderSettings s;
  s.currentTime = A_long(frame);
  s.timeStep = 1;
  s.timeScale = kFramesPerSecond;
  const int64_t total = std::max(job.durationFrames, frame + 1);
  s.totalTime = total > INT32_MAX ? INT32_MAX : A_long(total);
  s.downsampleX = job.renderScale;
  s.downsampleY = s.downsampleX;
  s.pixelAspect = job.pixelAspect;
  s.quality = job.quality;
  s.request = job.region;
  s.layerWidth = input.fullWidth();
  s.layerHeight = input.fullHeight();
  s.iterationThreads = job.threads;
  return s;
}

}  // namespace

Status renderFrames(PluginSession& session, const RenderJob& job) {
  for (const ParameterTrack& t : job.tracks) {
    applyTrack(session.store(), *t.parameter, t.track, double(kFramesPerSecond));
  }
  Expected<JobPlan> planned = planJob(job, session);
  if (!planned) return Failure{planned.error()};
  const JobPlan& plan = planned.value();
  if (job.dryRun) {
    listDryRun(job, session);
    return success();
  }

  InputSource input(job, plan);
  // Frames from standard input come until it ends: how many is not known, and no progress
  // line can be drawn for them.
  const bool untilInputEnds = job.rawInput.has_value();
  ProgressDisplay progress(stderr, untilInputEnds ? ProgressMode::Never : job.progress);
  JobProgress jobProgress(progress, job.frames.count());
  // The host tells the rows rendered while this run lasts.
  session.onRowsRendered([&jobProgress](int32_t rows, int32_t height) { jobProgress.rowsRendered(rows, height); });
  struct Untell {
    PluginSession& session;
    ~Untell() { session.onRowsRendered({}); }
  } untell{session};
  bool warnedAlpha = false;
  // Frames are written while the next ones are read and rendered, a few at a time (a PNG or
  // JPEG encoder uses one thread), as many as fit in about a gigabyte of pending images.
  // Writes finish in frame order; after a failed write no further frame is started (those
  // already being written are completed).
  constexpr std::size_t kMostWritesAtOnce = 3, kPendingBytes = std::size_t(1) << 30;
  std::deque<std::unique_ptr<PendingWrite>> pending;
  const int64_t count = job.frames.count();
  std::optional<std::pair<int32_t, int32_t>> streamSize;  // of the frames on standard output
  int64_t i = 0;
  for (; untilInputEnds || i < count; ++i) {
    const int64_t frame = untilInputEnds ? job.frames.first() + i : job.frames.frameAt(i);
    if (frame > INT32_MAX) return fail("standard input: frame " + std::to_string(frame) + " is past the last frame, 2147483647");
    if (i == 0) progress.update("frame", 0, count);
    StageTimes times;
    Expected<const Image*> source = input.frame(frame, times);
    if (!source) return Failure{source.error()};
    if (source.value() == nullptr) break;  // standard input has ended
    StageClock::time_point start = StageClock::now();
    Expected<Image> rendered = session.render(*source.value(), settingsFor(job, frame, input), job.path);
    if (!rendered) return Failure{rendered.error()};
    times.render = millisecondsSince(start);
    jobProgress.frameRendered();
    const std::string target =
        job.outputToStdout ? "standard output: frame " + std::to_string(frame) : job.output.expand(frame);
    if (rendered.value().empty()) {
      return fail(target + ": the render is empty (the region lies outside the layer)");
    }
    if (job.outputToStdout) {
      // Raw video has one frame size, the first frame's.
      const std::pair<int32_t, int32_t> size{rendered.value().width(), rendered.value().height()};
      if (!streamSize) {
        streamSize = size;
        if (job.verbose) {
          progress.say("tesselon-render: output -: " + describeLayout({size.first, size.second, plan.depth}) +
                       " on standard output\n");
        }
      } else if (size != *streamSize) {
        return fail(target + ": the render is " + std::to_string(size.first) + " x " + std::to_string(size.second) +
                    ", the frames before it " + std::to_string(streamSize->first) + " x " +
                    std::to_string(streamSize->second) + " (raw video holds frames of one size)");
      }
    }
    if (!plan.format.holdsAlpha && !warnedAlpha && hasTransparency(rendered.value())) {
      const std::string fault = target + ": " + plan.format.name + " holds no alpha";
      if (job.strict) {
        // The frames before this one are written (those still being written are finished).
        return fail(fault + " (--strict: " +
                    (i == 0 ? std::string("nothing was written")
                            : "this frame and the ones after it were not written; the " + std::to_string(i) +
                                  " before it were") +
                    ")");
      }
      progress.say("tesselon-render: warning: " + fault + "; the render's transparent parts are written over black\n");
      warnedAlpha = true;
    }
    start = StageClock::now();
    Image output = std::move(rendered).value();
    const bool converting = !job.colorSpace.empty() && !sameColorSpace(plan.sourceColorSpace, job.colorSpace);
    if (converting) {
      Expected<Image> c = convertColorSpace(output, plan.sourceColorSpace, job.colorSpace);
      if (!c) return fail(target + ": " + c.error());
      output = std::move(c).value();
    }
    times.convert = millisecondsSince(start);
    const std::size_t imageBytes = output.rowBytes() * std::size_t(output.height());
    // Frames on standard output are written one after another, in order.
    const std::size_t writesAtOnce =
        job.outputToStdout ? 1
                           : std::clamp<std::size_t>(kPendingBytes / std::max<std::size_t>(imageBytes, 1), 1,
                                                     kMostWritesAtOnce);
    while (pending.size() >= writesAtOnce) {
      Status written = pending.front()->finish(job.verbose, progress, jobProgress);
      pending.pop_front();
      if (!written) return written;
    }
    pending.push_back(std::make_unique<PendingWrite>(std::move(output), target, plan.write, frame, times, converting,
                                                     job.outputToStdout, jobProgress.writeReporter()));
  }
  while (!pending.empty()) {
    Status written = pending.front()->finish(job.verbose, progress, jobProgress);
    pending.pop_front();
    if (!written) return written;
  }
  progress.finish();
  if (untilInputEnds && i == 0) return fail("standard input: no frames (it ended before the first)");
  return success();
}

}  // namespace tesselon
