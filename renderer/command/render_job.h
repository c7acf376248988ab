#pragma once
// Everything one run of tesselon-render does, checked: made from the command line as typed,
// each fault reported with the option or file it concerns.
#include <cstdint>
#include <optional>
#include <vector>

#include "headless_host/state/rect.h"
#include "host_interface/ae_effect.h"
#include "renderer/command/command_line.h"
#include "image_io/expected.h"
#include "image_io/image_writer.h"
#include "renderer/command/frame_chunk.h"
#include "image_io/raw_video.h"
#include "renderer/command/frame_range.h"
#include "renderer/command/keyframes.h"
#include "renderer/command/plugin_session.h"
#include "renderer/command/progress_display.h"
#include "renderer/command/sequence_pattern.h"

namespace tesselon {

// The option that sets RenderJob::maxPixels, for the messages about too large an image.
inline constexpr const char* kMaxPixelsOption = "--max-pixels";

// Host time runs at this many units per second, one unit per frame.
inline constexpr A_u_long kFramesPerSecond = 30;

struct ParameterTrack {
  const DeclaredParameter* parameter = nullptr;
  KeyframeTrack track = KeyframeTrack::constant(0);
};

struct RenderJob {
  std::optional<SequencePattern> input;  // none: the built-in test pattern, or standard input
  // "-" as the input: raw frames on standard input in this layout, numbered from the first of
  // the frames until the input ends.
  std::optional<RawVideoLayout> rawInput;
  SequencePattern output;
  bool outputToStdout = false;  // "-" as the output: raw frames on standard output
  FrameList frames;             // the whole list given
  std::optional<FrameChunk> chunk;  // none: every frame of the list
  int64_t durationFrames = 1;   // the layer's duration: up to the list's latest frame, whatever part is rendered
  bool skipExisting = false;
  PF_RationalScale renderScale;
  PF_RationalScale pixelAspect;
  PF_Quality quality = PF_Quality_HI;
  std::optional<ImageDepth> depth;  // none: the input's
  std::optional<headless::Rect> region;
  int threads = 1;
  uint64_t maxPixels = 0;
  RenderPath path = RenderPath::Smart;
  ProgressMode progress = ProgressMode::Automatic;
  bool verbose = false;
  bool dryRun = false;
  bool strict = false;       // a format that cannot hold the render is an error, not a warning
  std::string colorSpace;    // convert the output to it; empty: the input's, unconverted
  WriteOptions write;        // replacing, compression (colour space filled in per job)
  std::vector<ParameterTrack> tracks;
};

// Faults here are usage errors: the command line asks for something that cannot be done.
Expected<RenderJob> makeRenderJob(const CommandLine& line);

// "LEFT,TOP,RIGHT,BOTTOM", a rectangle that is not empty.
Expected<headless::Rect> parseRegion(std::string_view text);

}  // namespace tesselon
