#include "renderer/command/frame_loop.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "renderer/image_io/channel_mapping.h"
#include "renderer/image_io/image_convert.h"
#include "renderer/image_io/image_reader.h"
#include "renderer/image_io/image_writer.h"
#include "renderer/image_io/movie_reader.h"
#include "renderer/image_io/raw_video.h"
#include "renderer/image_io/output_target.h"
#include "renderer/image_io/quiet_stderr.h"
#include "renderer/image_io/test_pattern.h"
#include "renderer/command/folder_listing.h"
#include "renderer/command/frame_file_checks.h"
#include "renderer/command/job_progress.h"
#include "renderer/command/render_scale.h"

namespace tesselon {
namespace {

// The built-in pattern's colours are meant to be seen as they are, on an sRGB display.
constexpr const char* kPatternColorSpace = "sRGB";

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", ms);
  return text;
}

void warn(const std::string& message) { std::fprintf(stderr, "tesselon-render: warning: %s\n", message.c_str()); }

std::string depthWords(ImageDepth depth) {
  switch (depth) {
    case ImageDepth::Bits8: return "8-bit";
    case ImageDepth::Bits16: return "16-bit";
    case ImageDepth::Float: break;
  }
  return "float";
}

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

// What the whole job reads and writes, found and checked before any frame is rendered.
struct JobPlan {
  ImageDepth depth = ImageDepth::Bits8;  // of the render and the output
  std::string sourceColorSpace;          // the input's; may be empty
  WriteOptions write;                    // with the colour space the output holds
  OutputFormat format;
  std::optional<RawVideoLayout> movie;   // frame F is read from the input movie's frame F, decoded so
};

std::string inputName(const RenderJob& job, int64_t frame) {
  if (job.rawInput) return "standard input";
  return job.input ? job.input->expand(frame) : "the test pattern";
}

// Frames are raw video there, which has no room for messages.
Status checkStandardStreams(const RenderJob& job) {
  if (job.rawInput && ::isatty(STDIN_FILENO) == 1) {
    return fail("-: standard input is a terminal; pipe raw frames into it, such as from ffmpeg -f rawvideo");
  }
  if (job.outputToStdout && ::isatty(STDOUT_FILENO) == 1) {
    return fail("-: standard output is a terminal; pipe the frames into a program such as ffmpeg -f rawvideo -i -");
  }
  return success();
}

Expected<JobPlan> planJob(const RenderJob& job, const PluginSession& session) {
  JobPlan plan;
  const int64_t first = job.frames.first();
  std::string inputStoredType;
  if (Status streams = checkStandardStreams(job); !streams) return Failure{streams.error()};
  if (job.rawInput) {
    plan.depth = job.rawInput->depth;
    if (job.verbose) {
      std::fprintf(stderr, "tesselon-render: input -: %s on standard input, frames from %lld\n",
                   describeLayout(*job.rawInput).c_str(), static_cast<long long>(first));
    }
  } else if (job.input) {
    if (Status frames = checkInputFrames(job, job.dryRun); !frames) return Failure{frames.error()};
    Expected<ImageHeader> header = [&] {
      const QuietStderr quiet;
      return readImageHeader(job.input->expand(first), ImageReadOptions{job.maxPixels, std::nullopt, kMaxPixelsOption});
    }();
    if (!header) return Failure{header.error()};
    const ImageHeader& h = header.value();
    if (h.movie) {
      if (job.input->hasFrameField()) {
        return fail(job.input->expand(first) + ": is a movie; the frames of a sequence are images (name the movie "
                    "itself as the input)");
      }
      // A container that does not count its frames (0) is checked as its frames are decoded.
      if (h.frames > 0 && job.frames.latest() >= h.frames) {
        return fail(job.input->expand(first) + ": --frames asks for frame " + std::to_string(job.frames.latest()) +
                    ", but the movie has " + std::to_string(h.frames) + " frames (0 to " +
                    std::to_string(h.frames - 1) + ")");
      }
    }
    plan.depth = job.depth.value_or(h.depth);
    // Decoded as a file of its depth is read: more than 8 bits straight to float for a float render.
    if (h.movie) {
      const ImageDepth decoded = h.depth == ImageDepth::Bits8 ? ImageDepth::Bits8
                                 : plan.depth == ImageDepth::Float ? ImageDepth::Float
                                                                   : ImageDepth::Bits16;
      plan.movie = RawVideoLayout{h.width, h.height, decoded};
    }
    plan.sourceColorSpace = h.colorSpace;
    inputStoredType = h.storedType;
    if (job.verbose) {
      const std::string frames = h.movie ? ", " + std::to_string(h.frames) + " frames" : "";
      std::fprintf(stderr, "tesselon-render: input %s: %d x %d, %d channels of %s (%s%s), colour space %s\n",
                   job.input->expand(first).c_str(), h.width, h.height, h.channels, h.storedType.c_str(),
                   h.format.c_str(), frames.c_str(), h.colorSpace.empty() ? "not named" : h.colorSpace.c_str());
    }
  } else {
    plan.depth = job.depth.value_or(ImageDepth::Bits8);
    plan.sourceColorSpace = kPatternColorSpace;
  }
  if (Status able = session.requireCapabilities(job.path, plan.depth); !able) return Failure{able.error()};

  plan.write = job.write;
  plan.write.colorSpace = plan.sourceColorSpace;
  // A half input rendered at its own depth goes out as half, as oiiotool copies it.
  plan.write.halfFloat = !job.depth && inputStoredType == "half";
  if (!job.colorSpace.empty()) {
    if (plan.sourceColorSpace.empty()) {
      return fail("--colorspace: " + inputName(job, first) + " names no colour space to convert from");
    }
    if (Status known = checkColorConversion(plan.sourceColorSpace, job.colorSpace); !known) {
      return fail("--colorspace: " + known.error());
    }
    plan.write.colorSpace = job.colorSpace;
  }

  if (Status outputs = checkOutputFiles(job); !outputs) return Failure{outputs.error()};
  const std::string firstTarget = job.output.expand(first);
  if (job.outputToStdout) {
    // Raw video holds every depth, alpha and any colour space as they are.
    plan.format = OutputFormat{"raw video", plan.depth, true, std::string(ffmpegPixelFormat(plan.depth)), true, ""};
  } else {
    Expected<OutputFormat> format = probeOutputFormat(firstTarget, plan.depth, plan.write);
    if (!format) return Failure{format.error()};
    plan.format = format.value();
  }
  const OutputFormat& f = plan.format;
  // With --strict the fault stops the run before anything is written; without, the warning
  // says what is written instead.
  auto refuseOrWarn = [&](const std::string& fault, const std::string& instead) -> Status {
    if (job.strict) return fail(fault + " (--strict: nothing was written)");
    warn(fault + instead);
    return success();
  };
  if (!f.holdsDepth) {
    Status s = refuseOrWarn(firstTarget + ": " + f.name + " cannot hold " + depthWords(plan.depth) + " values",
                            "; the render is written as " + f.storedType);
    if (!s) return Failure{s.error()};
  }
  const std::string& held = plan.write.colorSpace;
  if (!held.empty() && !f.colorSpaceReadBack.empty() && !sameColorSpace(held, f.colorSpaceReadBack)) {
    Status s = refuseOrWarn(firstTarget + ": " + f.name + " files are read as " + f.colorSpaceReadBack +
                                ", but the render holds " + held + " values",
                            " (--colorspace " + f.colorSpaceReadBack + " converts them)");
    if (!s) return Failure{s.error()};
  }
  if (job.verbose) {
    std::fprintf(stderr,
                 "tesselon-render: plan: %s from %lld, %s render by %s, %d thread(s), render scale "
                 "%d/%u; output %s as %s %s%s%s\n",
                 (job.rawInput ? std::string("frames until standard input ends")
                               : std::to_string(job.frames.count()) + " frame(s)").c_str(),
                 static_cast<long long>(first),
                 depthWords(plan.depth).c_str(), job.path == RenderPath::Smart ? "smart render" : "the render command",
                 job.threads, job.renderScale.num, job.renderScale.den, job.output.text().c_str(), f.name.c_str(),
                 f.storedType.c_str(), held.empty() ? "" : ", colour space ", held.c_str());
  }
  return plan;
}

struct StageTimes {
  double read = 0, prepare = 0, render = 0, convert = 0, write = 0;
};

class InputSource {
 public:
  InputSource(const RenderJob& job, const JobPlan& plan) : job_(job), depth_(plan.depth) {
    if (plan.movie) movie_.emplace(job.input->expand(job.frames.first()), *plan.movie);
    if (job.rawInput) stdin_.emplace(STDIN_FILENO, *job.rawInput, "standard input");
  }

  // The input of one frame at render scale and depth, or none when standard input has ended.
  // A still or the pattern is read once.
  Expected<const Image*> frame(int64_t frame, StageTimes& times) {
    const bool sequence = job_.input && job_.input->hasFrameField();
    if (loaded_ && !sequence && !movie_ && !stdin_) return &prepared_;
    Clock::time_point start = Clock::now();
    Expected<Image> original = [&]() -> Expected<Image> {
      if (!stdin_) return read(frame);
      Expected<std::optional<Image>> next = stdin_->next(frame);
      if (!next) return Failure{next.error()};
      if (!next.value()) return Image();
      return std::move(*next.value());
    }();
    if (!original) return Failure{original.error()};
    if (original.value().empty()) return nullptr;
    times.read = millisecondsSince(start);
    start = Clock::now();
    fullWidth_ = original.value().width();
    fullHeight_ = original.value().height();
    try {
      // At full size the image read is the one rendered, not a copy of it.
      const bool fullSize = scaledSize(fullWidth_, job_.renderScale) == fullWidth_ &&
                            scaledSize(fullHeight_, job_.renderScale) == fullHeight_;
      Image scaled = fullSize ? std::move(original).value()
                              : scaleForRender(original.value(), job_.renderScale, job_.renderScale);
      prepared_ = scaled.depth() == depth_ ? std::move(scaled) : convertDepth(scaled, depth_);
    } catch (const std::bad_alloc&) {
      return fail(inputName(job_, frame) + ": out of memory for the image at render scale");
    }
    times.prepare = millisecondsSince(start);
    loaded_ = true;
    return &prepared_;
  }

  int32_t fullWidth() const { return fullWidth_; }
  int32_t fullHeight() const { return fullHeight_; }

 private:
  Expected<Image> read(int64_t frame) {
    // The pattern is made at the render's depth, so that no detail is lost on the way.
    if (!job_.input) return makeTestPattern(depth_);
    const QuietStderr quiet;
    const ImageReadOptions options{job_.maxPixels, depth_, kMaxPixelsOption};
    if (movie_) return movie_->read(frame);
    return readImage(job_.input->expand(frame), options);
  }

  const RenderJob& job_;
  ImageDepth depth_;
  std::optional<MovieReader> movie_;
  std::optional<RawFrameReader> stdin_;
  Image prepared_;
  bool loaded_ = false;
  int32_t fullWidth_ = 0, fullHeight_ = 0;
};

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

// The effect's values at a frame as the plug-in gets them: "rotation 30, cut-tiles on".
std::string effectValuesAt(const PluginSession& session, int64_t frame) {
  std::string text;
  const double seconds = double(frame) / double(kFramesPerSecond);
  for (const DeclaredParameter& p : session.parameters()) {
    if (p.kind == ParameterKind::Other || p.optionName.empty()) continue;
    const double value = session.store().valueAtSeconds(p.index, seconds);
    if (!text.empty()) text += ", ";
    text += p.optionName + " " + (p.kind == ParameterKind::Checkbox ? (value != 0 ? "on" : "off") : formatValue(value));
  }
  return text;
}

void listDryRun(const RenderJob& job, const PluginSession& session) {
  // Standard output carries frames only.
  std::FILE* list = job.outputToStdout ? stderr : stdout;
  if (job.rawInput) {
    std::fprintf(list, "frames from %lld on: standard input (%s) -> %s\n", static_cast<long long>(job.frames.first()),
                 describeLayout(*job.rawInput).c_str(), job.outputToStdout ? "standard output" : job.output.text().c_str());
    return;
  }
  FolderListings listings;
  for (int64_t i = 0; i < job.frames.count(); ++i) {
    const int64_t frame = job.frames.frameAt(i);
    const std::string target = job.outputToStdout ? "standard output" : job.output.expand(frame);
    bool replaces = false;
    if (!job.outputToStdout && listings.of(target) != Presence::Absent) {
      const Expected<OutputTarget> resolved = resolveOutputTarget(target);
      replaces = resolved.ok() && resolved.value().exists;
    }
    std::fprintf(list, "frame %lld: %s -> %s%s\n", static_cast<long long>(frame), inputName(job, frame).c_str(),
                 target.c_str(), replaces ? " (replaces the existing file)" : "");
    if (job.verbose) std::fprintf(list, "  %s\n", effectValuesAt(session, frame).c_str());
  }
}

// A frame's output being written on a thread of its own while the next frames are read and
// rendered; its line for --verbose is printed once the write is done.
class PendingWrite {
 public:
  // toStdout: the image goes to standard output as a raw frame, target being a name for it.
  PendingWrite(Image image, std::string target, WriteOptions options, int64_t frame, StageTimes times,
               bool converted, bool toStdout, std::function<void(float)> reporter)
      : target_(std::move(target)), frame_(frame), times_(times), converted_(converted), reporter_(reporter) {
    options.progress = std::move(reporter);
    written_ = std::async(std::launch::async, [this, image = std::move(image), options, toStdout] {
      const Clock::time_point start = Clock::now();
      Status status = toStdout ? writeRawFrame(STDOUT_FILENO, image, target_) : writeImage(image, target_, options);
      times_.write = millisecondsSince(start);
      return status;
    });
  }
  PendingWrite(const PendingWrite&) = delete;
  PendingWrite& operator=(const PendingWrite&) = delete;
  ~PendingWrite() {
    if (written_.valid()) written_.wait();
  }

  Status finish(bool verbose, ProgressDisplay& progress, JobProgress& job) {
    Status status = written_.get();
    job.frameWritten(reporter_);
    if (status && verbose) {
      const std::string convert = converted_ ? "convert " + milliseconds(times_.convert) + ", " : "";
      char line[160];
      std::snprintf(line, sizeof line, "tesselon-render: frame %lld: read %s, prepare %s, render %s, %swrite %s -> ",
                    static_cast<long long>(frame_), milliseconds(times_.read).c_str(),
                    milliseconds(times_.prepare).c_str(), milliseconds(times_.render).c_str(), convert.c_str(),
                    milliseconds(times_.write).c_str());
      progress.say(line + target_ + "\n");
    }
    return status;
  }

 private:
  std::string target_;
  int64_t frame_;
  StageTimes times_;
  bool converted_;
  std::function<void(float)> reporter_;
  std::future<Status> written_;
};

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

  // A reader that closes standard output makes the next write fail with EPIPE, which ends the
  // run with a message, instead of a SIGPIPE that would end it without one.
  if (job.outputToStdout) ::signal(SIGPIPE, SIG_IGN);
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
    Clock::time_point start = Clock::now();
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
    start = Clock::now();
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
