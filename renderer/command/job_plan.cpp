/*
 * Turns a job into a plan by settling each choice in the order later ones need it: input header,
 * render depth, plug-in capabilities, colour space, output files, then output format. The first
 * failure ends planJob and is returned, so a plan that comes back has passed every check. Faults
 * the render can live with go through one helper, which warns or, under --strict, fails.
 * InputSource later takes its depth and movie layout from the result, and must be given the same
 * job.
 */
#include "renderer/command/job_plan.h"

#include <unistd.h>

#include <cstdio>

#include "renderer/command/frame_file_checks.h"
#include "image_io/image_convert.h"
#include "image_io/image_reader.h"
#include "image_io/movie_reader.h"
#include "image_io/quiet_stderr.h"

namespace tesselon {
namespace {

// The built-in pattern's colours are meant to be seen as they are, on an sRGB display.
constexpr const char* kPatternColorSpace = "sRGB";

void warn(const std::string& message) { std::fprintf(stderr, "tesselon-render: warning: %s\n", message.c_str()); }

// Frames are raw video there, which has no room for messages.
Status checkStandardStreams(const RenderJob& job) {
  // Checked before anything reads the input: a read from a terminal would just wait for typing.
  if (job.rawInput && ::isatty(STDIN_FILENO) == 1) {
    return fail("-: standard input is a terminal; pipe raw frames into it, such as from ffmpeg -f rawvideo");
  }
  if (job.outputToStdout && ::isatty(STDOUT_FILENO) == 1) {
    return fail("-: standard output is a terminal; pipe the frames into a program such as ffmpeg -f rawvideo -i -");
  }
  return success();
}

}  // namespace

// Float leaves the switch for the final return, so the function returns a string on every path.
std::string depthWords(ImageDepth depth) {
  switch (depth) {
    case ImageDepth::Bits8: return "8-bit";
    case ImageDepth::Bits16: return "16-bit";
    case ImageDepth::Float: break;
  }
  return "float";
}

// The raw input is tested first because such a job need not have an input path to expand.
std::string inputName(const RenderJob& job, int64_t frame) {
  if (job.rawInput) return "standard input";
  return job.input ? job.input->expand(frame) : "the test pattern";
}

Expected<JobPlan> planJob(const RenderJob& job, const PluginSession& session) {
  JobPlan plan;
  const int64_t first = job.frames.first();
  // Stays empty for raw frames and the pattern, which therefore never count as half float further
  // down.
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
    // The lambda limits the guard's life to the header read, so it has ended before the warnings
    // and verbose lines below go to stderr.
    Expected<ImageHeader> header = [&] {
      const QuietStderr quiet;
      return readImageHeader(job.input->expand(first), ImageReadOptions{job.maxPixels, std::nullopt, kMaxPixelsOption});
    }();
    if (!header) return Failure{header.error()};
    const ImageHeader& h = header.value();
    if (h.movie) {
      // A frame field would expand to a different path for each frame, while a movie is one file
      // whose frames are picked by number.
      if (job.input->hasFrameField()) {
        return fail(job.input->expand(first) + ": is a movie; the frames of a sequence are images (name the movie "
                    "itself as the input)");
      }
      // The frames are counted as the render decodes them, up to the latest one asked for:
      // a container's own count can be wrong.
      const std::string movie = job.input->expand(first);
      // Frames count from 0, so reaching frame 47 takes 48 decoded frames.
      Expected<MovieDecodeCheck> decoded = checkMovieDecode(movie, job.frames.latest() + 1);
      if (!decoded) return Failure{decoded.error()};
      const MovieDecodeCheck& check = decoded.value();
      // A movie of 48 frames asked for frame 48 fails here and is told it has 0 to 47. The range
      // is left out when nothing decoded, as it would read "0 to -1".
      if (check.frames <= job.frames.latest()) {
        return fail(movie + ": --frames asks for frame " + std::to_string(job.frames.latest()) + ", but the movie has " +
                    std::to_string(check.frames) + " frames" +
                    (check.frames > 0 ? " (0 to " + std::to_string(check.frames - 1) + ")" : "") +
                    " as ffmpeg decodes it");
      }
      // Corrupt data decodes into smeared frames, with ffmpeg exiting 0: what it said is told.
      if (!check.messages.empty()) {
        // Only the first message is quoted: with three, the text ends in "(and 2 more of its
        // messages)".
        const std::string more = check.messages.size() > 1
                                     ? " (and " + std::to_string(check.messages.size() - 1) + " more of its messages)"
                                     : "";
        const std::string fault = movie + ": ffmpeg reports faults in the frames asked for: " + check.messages.front() + more;
        if (job.strict) return fail(fault + " (--strict: nothing was written)");
        warn(fault + "; those frames may be damaged");
      }
    }
    // A depth asked for in the job wins over the input's own, and is what every later check uses.
    plan.depth = job.depth.value_or(h.depth);
    // Decoded as a file of its depth is read: more than 8 bits straight to float for a float render.
    if (h.movie) {
      // An 8-bit movie is decoded as 8-bit even for a float render, and InputSource converts it
      // afterwards. A 16-bit movie is decoded as float for a float render, but as 16-bit for an
      // 8-bit one, and reduced later.
      const ImageDepth decoded = h.depth == ImageDepth::Bits8 ? ImageDepth::Bits8
                                 : plan.depth == ImageDepth::Float ? ImageDepth::Float
                                                                   : ImageDepth::Bits16;
      plan.movie = RawVideoLayout{h.width, h.height, decoded};
    }
    plan.sourceColorSpace = h.colorSpace;
    inputStoredType = h.storedType;
    if (job.verbose) {
      // A movie's count as its container gives it; some containers (Matroska) give none.
      const std::string frames = h.movie && h.frames > 0 ? ", " + std::to_string(h.frames) + " frames" : "";
      std::fprintf(stderr, "tesselon-render: input %s: %d x %d, %d channels of %s (%s%s), colour space %s\n",
                   job.input->expand(first).c_str(), h.width, h.height, h.channels, h.storedType.c_str(),
                   h.format.c_str(), frames.c_str(), h.colorSpace.empty() ? "not named" : h.colorSpace.c_str());
    }
  } else {
    plan.depth = job.depth.value_or(ImageDepth::Bits8);
    plan.sourceColorSpace = kPatternColorSpace;
  }
  // Has to follow the branches above, since each settles the depth the plug-in is asked about.
  if (Status able = session.requireCapabilities(job.path, plan.depth); !able) return Failure{able.error()};

  plan.write = job.write;
  // Replaces whatever colour space the job's write options carried; a conversion asked for below
  // replaces it in turn.
  plan.write.colorSpace = plan.sourceColorSpace;
  // A half input rendered at its own depth goes out as half, as oiiotool copies it.
  plan.write.halfFloat = !job.depth && inputStoredType == "half";
  if (!job.colorSpace.empty()) {
    // Raw frames always end here when --colorspace is given, because their branch sets no source
    // colour space.
    if (plan.sourceColorSpace.empty()) {
      return fail("--colorspace: " + inputName(job, first) + " names no colour space to convert from");
    }
    if (Status known = checkColorConversion(plan.sourceColorSpace, job.colorSpace); !known) {
      return fail("--colorspace: " + known.error());
    }
    plan.write.colorSpace = job.colorSpace;
  }

  // Comes before the format probe, so a fault in the output files is reported ahead of one in the
  // format.
  if (Status outputs = checkOutputFiles(job); !outputs) return Failure{outputs.error()};
  const std::string firstTarget = job.output.expand(first);
  if (job.outputToStdout) {
    // Raw video holds every depth, alpha and any colour space as they are.
    plan.format = OutputFormat{"raw video", plan.depth, true, std::string(ffmpegPixelFormat(plan.depth)), true, ""};
  } else {
    // Probed with the final depth and write options, since the answer is compared with both below.
    // Only the first frame's target is probed, and it stands for the whole list.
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
  // Compared only when both sides are named: a render with no known colour space cannot be said to
  // disagree with the format.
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

}  // namespace tesselon
