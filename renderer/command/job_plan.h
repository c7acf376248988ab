#pragma once
// What the whole job reads and writes, found and checked before any frame is rendered: the
// input's header (and a movie's frame count), the render's depth, every output's folder and
// name, the output format and what it holds of the render (a warning, or with --strict an
// error, for depth and colour space it cannot hold).
#include <cstdint>
#include <optional>
#include <string>

#include "renderer/command/plugin_session.h"
#include "renderer/command/render_job.h"
#include "image_io/expected.h"
#include "image_io/image_writer.h"
#include "image_io/raw_video.h"

namespace tesselon {

// What the whole job reads and writes, found and checked before any frame is rendered.
struct JobPlan {
  ImageDepth depth = ImageDepth::Bits8;  // of the render and the output
  std::string sourceColorSpace;          // the input's; may be empty
  WriteOptions write;                    // with the colour space the output holds
  OutputFormat format;
  std::optional<RawVideoLayout> movie;   // frame F is read from the input movie's frame F, decoded so
};

// The input of a frame as messages name it.
std::string inputName(const RenderJob& job, int64_t frame);

Expected<JobPlan> planJob(const RenderJob& job, const PluginSession& session);

// "8-bit", "16-bit", "float"
std::string depthWords(ImageDepth depth);

}  // namespace tesselon
