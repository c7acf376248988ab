#pragma once
// Where each frame's input comes from: an image (read once), a frame of a sequence, a frame
// of a movie decoded by ffmpeg, raw frames on standard input or the built-in test pattern;
// scaled to the render scale and brought to the render's depth.
#include <cstdint>
#include <optional>

#include "renderer/command/job_plan.h"
#include "renderer/command/render_job.h"
#include "renderer/command/stage_times.h"
#include "image_io/expected.h"
#include "image_io/image.h"
#include "image_io/movie_reader.h"
#include "image_io/raw_video.h"

namespace tesselon {

class InputSource {
 public:
  InputSource(const RenderJob& job, const JobPlan& plan);

  // The input of one frame at render scale and depth, or none when standard input has ended.
  // A still or the pattern is read once.
  Expected<const Image*> frame(int64_t frame, StageTimes& times);

  int32_t fullWidth() const { return fullWidth_; }
  int32_t fullHeight() const { return fullHeight_; }

 private:
  Expected<Image> read(int64_t frame);

  const RenderJob& job_;
  ImageDepth depth_;
  std::optional<MovieReader> movie_;
  std::optional<RawFrameReader> stdin_;
  Image prepared_;
  bool loaded_ = false;
  int32_t fullWidth_ = 0, fullHeight_ = 0;
};

}  // namespace tesselon
