/*
 * Turns the options as typed into one checked RenderJob, stopping at the first fault with a
 * message that names the option, file or variable. Small parsers handle single options, and
 * makeRenderJob calls them and then checks how options combine. The order matters where one result
 * feeds another: frames come before duration, depth before the raw layout, the pixel limit before
 * the raw size check, and the render path before the region. The output format is checked last,
 * once the compression is known.
 */
#include "renderer/command/render_job.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "image_io/image_limits.h"
#include "renderer/command/number_parser.h"

namespace tesselon {
namespace {

// The name that stands for standard input as the INPUT and standard output as the output.
constexpr std::string_view kStandardStream = "-";

Failure optionFailure(std::string_view option, const std::string& reason) {
  return fail(std::string(option) + ": " + reason);
}

// Two layers of result: a failure means the text is no depth, while a success holding an empty
// optional means no depth was asked for and the input's is taken.
Expected<std::optional<ImageDepth>> parseDepth(const std::string& text) {
  if (text.empty()) return std::optional<ImageDepth>{};
  if (text == "8") return std::optional<ImageDepth>{ImageDepth::Bits8};
  if (text == "16") return std::optional<ImageDepth>{ImageDepth::Bits16};
  if (text == "float") return std::optional<ImageDepth>{ImageDepth::Float};
  return optionFailure("--depth", quoteForMessage(text) + " is not a depth (expected 8, 16 or float)");
}

Expected<PF_Quality> parseQuality(const std::string& text) {
  if (text == "high") return PF_Quality_HI;
  if (text == "low") return PF_Quality_LO;
  return optionFailure("--quality", quoteForMessage(text) + " is not a quality (expected high or low)");
}

// The processors this process may run on: a scheduler's job (Slurm, a container, taskset)
// often gets fewer than the machine has, and more threads than those only take turns.
int usableProcessors() {
  // The affinity mask is asked first; the machine's thread count is used only if that call fails
  // or yields an empty set. hardware_concurrency may return 0 when it cannot tell, hence the floor
  // of 1.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : int(hardware);
}

Expected<int> parseThreads(const std::string& text) {
  // The default is capped at 1024, the same limit that a typed number has to keep.
  if (text.empty()) return std::min(usableProcessors(), 1024);
  Expected<int64_t> n = parseInteger(text, 1, 1024);
  if (!n) return optionFailure("--threads", n.error());
  return int(n.value());
}

}  // namespace

Expected<headless::Rect> parseRegion(std::string_view text) {
  int64_t v[4] = {};
  std::string_view rest = text;
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = rest.find(',');
    // The first three numbers must be followed by a comma and the fourth must not: "1,2,3" fails
    // at the third number, "1,2,3,4,5" at the fourth. At the last number comma is npos, and substr
    // then takes all that is left.
    if ((i < 3) != (comma != std::string_view::npos)) {
      return fail(quoteForMessage(text) + " is not LEFT,TOP,RIGHT,BOTTOM");
    }
    // The 32-bit bounds given here are what lets the casts below keep the value.
    Expected<int64_t> n = parseInteger(rest.substr(0, comma), INT32_MIN, INT32_MAX);
    if (!n) return fail(quoteForMessage(text) + ": " + n.error());
    v[i] = n.value();
    if (comma != std::string_view::npos) rest.remove_prefix(comma + 1);
  }
  const headless::Rect r{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
  if (r.empty()) return fail(quoteForMessage(text) + " is empty (RIGHT must exceed LEFT and BOTTOM exceed TOP)");
  return r;
}

Expected<RenderJob> makeRenderJob(const CommandLine& line) {
  RenderJob job;
  if (line.output.empty()) return fail("no output given (-o OUTPUT)");

  // A "-" goes through the pattern parser as well and comes out as plain text without a frame
  // field, which is why the later checks on frame fields also look at outputToStdout.
  Expected<SequencePattern> output = parseSequencePattern(line.output);
  if (!output) return optionFailure(line.output, output.error());
  job.output = std::move(output).value();
  job.outputToStdout = line.output == kStandardStream;
  const bool inputFromStdin = line.input == kStandardStream;
  if (!line.raw.empty() && !inputFromStdin) {
    return optionFailure("--raw", "gives the size of the frames on standard input, which - as the INPUT reads");
  }
  if (inputFromStdin) {
    if (line.raw.empty()) return fail("-: frames on standard input need their size (--raw WIDTHxHEIGHT)");
  } else if (!line.input.empty()) {
    // With no input given, or with "-", job.input stays empty; rawInput, set further down, tells
    // the two apart.
    Expected<SequencePattern> input = parseSequencePattern(line.input);
    if (!input) return optionFailure(line.input, input.error());
    job.input = std::move(input).value();
  }

  const bool inputIsSequence = job.input && job.input->hasFrameField();
  if (line.frames.empty()) {
    // Frames on standard input need no list, since they are counted as they arrive. For files, the
    // message blames the output name if it has a frame field, and otherwise the input.
    if ((job.output.hasFrameField() || inputIsSequence) && !inputFromStdin) {
      return optionFailure(job.output.hasFrameField() ? line.output : line.input,
                           "a sequence needs the frames to render (--frames such as 1-48)");
    }
    job.frames = FrameList();
  } else {
    Expected<FrameList> frames = parseFrameList(line.frames);
    if (!frames) return optionFailure("--frames", frames.error());
    job.frames = frames.value();
  }
  if (inputFromStdin) {
    // For standard input the list only gives the number of the first frame, so more than one entry
    // is refused.
    if (job.frames.count() > 1) {
      return optionFailure("--frames", "frames from standard input follow it until it ends; give the number of the "
                                       "first only (such as --frames 1)");
    }
    if (!job.output.hasFrameField() && !job.outputToStdout) {
      return optionFailure(line.output, "frames from standard input need a frame field such as #### or %04d in the "
                                        "output name, or - for standard output");
    }
  }
  // Without a frame field each frame would expand to the same file name, and one would replace
  // another.
  if (!job.output.hasFrameField() && !job.outputToStdout && job.frames.count() > 1) {
    return optionFailure(line.output, "several frames need a frame field such as #### or %04d in the output name");
  }
  // Frames are counted from 0, so a list ending at frame 48 needs a duration of 49. It is taken
  // from the whole list, not the chunk, so that each chunk of a split job gives the plug-in the
  // same duration.
  job.durationFrames = job.frames.latest() + 1;
  if (!line.chunk.empty()) {
    // The parser gets the environment as a function, so this call decides where variables are
    // looked up.
    Expected<FrameChunk> chunk = parseFrameChunk(line.chunk, [](const char* name) { return std::getenv(name); });
    if (!chunk) return fail(chunk.error());
    job.chunk = chunk.value();
  }
  job.skipExisting = line.skipExisting;
  if ((inputFromStdin || job.outputToStdout) && (job.chunk || job.skipExisting || line.frameStatus)) {
    // If several of these options were given, only the first in this order is named.
    return fail(std::string(job.chunk ? "--chunk" : job.skipExisting ? "--skip-existing" : "--frame-status") +
                " takes the frames of files; - as the INPUT or output streams them");
  }

  Expected<PF_RationalScale> scale = parseRenderScale(line.renderScale);
  if (!scale) return optionFailure("--render-scale", scale.error());
  job.renderScale = scale.value();
  Expected<PF_RationalScale> aspect = parseRatio(line.pixelAspect);
  if (!aspect) return optionFailure("--pixel-aspect", aspect.error());
  job.pixelAspect = aspect.value();
  Expected<PF_Quality> quality = parseQuality(line.quality);
  // parseQuality, parseDepth and parseThreads already put the option's name in their errors, so
  // these are passed on without optionFailure, which would name it twice.
  if (!quality) return fail(quality.error());
  job.quality = quality.value();
  Expected<std::optional<ImageDepth>> depth = parseDepth(line.depth);
  if (!depth) return fail(depth.error());
  job.depth = depth.value();
  if (inputFromStdin) {
    // Raw frames have no header to tell their depth, so 8 bits is assumed for the layout when none
    // was asked for; job.depth itself stays empty.
    Expected<RawVideoLayout> layout = parseRawSize(line.raw, job.depth.value_or(ImageDepth::Bits8));
    if (!layout) return optionFailure("--raw", layout.error());
    job.rawInput = layout.value();
  }
  Expected<int> threads = parseThreads(line.threads);
  if (!threads) return fail(threads.error());
  job.threads = threads.value();

  job.maxPixels = kDefaultMaxPixels;
  if (!line.maxPixels.empty()) {
    Expected<int64_t> maxPixels = parseInteger(line.maxPixels, 1, INT64_MAX);
    if (!maxPixels) return optionFailure("--max-pixels", maxPixels.error());
    job.maxPixels = uint64_t(maxPixels.value());
  }
  // A raw frame's size comes from the command line, not a header: the same limit applies
  // before a frame of that size is allocated.
  if (job.rawInput) {
    // Widened before multiplying: 65536 x 65536 is 4294967296, which 32 bits cannot hold, and a
    // wrapped product would slip under the limit.
    const uint64_t pixels = uint64_t(job.rawInput->width) * uint64_t(job.rawInput->height);
    if (pixels > job.maxPixels) {
      return optionFailure("--raw", std::to_string(job.rawInput->width) + " x " +
                                        std::to_string(job.rawInput->height) + " pixels, more than the limit of " +
                                        std::to_string(job.maxPixels) + " pixels (" + kMaxPixelsOption +
                                        " raises it)");
    }
  }

  job.path = line.legacyRender ? RenderPath::Legacy : RenderPath::Smart;
  if (!line.region.empty()) {
    if (job.path == RenderPath::Legacy) {
      return optionFailure("--region", "the render command renders the whole layer; --region needs smart render");
    }
    Expected<headless::Rect> region = parseRegion(line.region);
    if (!region) return optionFailure("--region", region.error());
    job.region = region.value();
  }
  job.progress = line.progress ? ProgressMode::Always : ProgressMode::Automatic;
  job.verbose = line.verbose;
  job.dryRun = line.dryRun;
  job.strict = line.strict;
  if (line.force && line.noClobber) return fail("--force and --no-clobber contradict each other");
  job.write.replace = ReplacePolicy{line.force, line.noClobber};
  job.colorSpace = line.colorSpace;
  if (!line.compression.empty()) {
    // Only white space is refused here; whether the output format takes the name is checked at the
    // end of this function.
    if (line.compression.find_first_of(" \t\n") != std::string::npos) {
      return optionFailure("--compression", quoteForMessage(line.compression) + " is not a compression name");
    }
    job.write.compression = line.compression;
  }
  // The reproducible-builds convention: a time the files' headers give, as whole seconds since
  // 1970, up to the last second of year 9999 (which every header's date field can write). Set
  // but empty is taken as not set, as a script's empty variable would leave it.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    Expected<int64_t> seconds = parseInteger(epoch, 0, 253402300799);
    if (!seconds) return fail("SOURCE_DATE_EPOCH: " + seconds.error());
    job.write.fileTime = seconds.value();
  }
  if (!line.compressionQuality.empty()) {
    Expected<int64_t> q = parseInteger(line.compressionQuality, 1, 100);
    if (!q) return optionFailure("--compression-quality", q.error());
    job.write.compressionQuality = int(q.value());
  }

  for (const ParameterText& given : line.parameters) {
    const DeclaredParameter& p = *given.parameter;
    Expected<KeyframeTrack> track = parseKeyframes(given.text);
    if (!track) return optionFailure("--" + p.optionName, track.error());
    if (Status inRange = checkTrack(p, track.value()); !inRange) return fail(inRange.error());
    // The job keeps a pointer to the declared parameter, not a copy, so the list that owns it must
    // outlive the job and must not be reallocated meanwhile.
    job.tracks.push_back({&p, std::move(track).value()});
  }
  // An output format that cannot be written, or a compression it does not take, is asked for
  // by the command line: a usage error, found before any file is looked at.
  if (!job.outputToStdout) {
    // One name is enough for the check, as the expanded names differ only in their frame numbers.
    // It must follow the compression option above, which it takes as an argument.
    if (Status named = checkOutputFormatName(job.output.expand(job.frames.first()), job.write.compression); !named) {
      return Failure{named.error()};
    }
  }
  return job;
}

}  // namespace tesselon
