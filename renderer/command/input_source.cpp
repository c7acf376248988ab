/*
 * Fetches a frame, scales it, converts its depth and hands out a pointer to the one buffer,
 * prepared_. The constructor sets up a reader for a movie or standard input, and frame() falls
 * back on read() for the rest. The next frame fetched overwrites that buffer, so the caller must
 * be done with the pointer before asking again.
 */
#include "renderer/command/input_source.h"

#include <unistd.h>

#include <new>
#include <utility>

#include "renderer/command/render_scale.h"
#include "image_io/image_convert.h"
#include "image_io/image_reader.h"
#include "image_io/quiet_stderr.h"
#include "image_io/test_pattern.h"

namespace tesselon {

InputSource::InputSource(const RenderJob& job, const JobPlan& plan) : job_(job), depth_(plan.depth) {
  if (plan.movie) movie_.emplace(job.input->expand(job.frames.first()), *plan.movie);
  if (job.rawInput) stdin_.emplace(STDIN_FILENO, *job.rawInput, "standard input");
}

Expected<const Image*> InputSource::frame(int64_t frame, StageTimes& times) {
  const bool sequence = job_.input && job_.input->hasFrameField();
  // Only a still or the pattern is the same for every frame; its timings are then left as the
  // caller set them.
  if (loaded_ && !sequence && !movie_ && !stdin_) return &prepared_;
  StageClock::time_point start = StageClock::now();
  Expected<Image> original = [&]() -> Expected<Image> {
    if (!stdin_) return read(frame);
    Expected<std::optional<Image>> next = stdin_->next(frame);
    if (!next) return Failure{next.error()};
    // An empty image carries the end of the stream out of the lambda, and becomes the null pointer
    // below, which is not an error.
    if (!next.value()) return Image();
    return std::move(*next.value());
  }();
  if (!original) return Failure{original.error()};
  if (original.value().empty()) return nullptr;
  times.read = millisecondsSince(start);
  start = StageClock::now();
  fullWidth_ = original.value().width();
  fullHeight_ = original.value().height();
  try {
    // At full size the image read is the one rendered, not a copy of it.
    const bool fullSize = scaledSize(fullWidth_, job_.renderScale) == fullWidth_ &&
                          scaledSize(fullHeight_, job_.renderScale) == fullHeight_;
    Image scaled = fullSize ? std::move(original).value()
                            : scaleForRender(original.value(), job_.renderScale, job_.renderScale);
    // Scaling comes first, so a reduced render converts only the pixels it keeps.
    prepared_ = scaled.depth() == depth_ ? std::move(scaled) : convertDepth(scaled, depth_);
  } catch (const std::bad_alloc&) {
    return fail(inputName(job_, frame) + ": out of memory for the image at render scale");
  }
  times.prepare = millisecondsSince(start);
  loaded_ = true;
  return &prepared_;
}

Expected<Image> InputSource::read(int64_t frame) {
  // The pattern is made at the render's depth, so that no detail is lost on the way.
  if (!job_.input) return makeTestPattern(depth_);
  const QuietStderr quiet;
  const ImageReadOptions options{job_.maxPixels, depth_, kMaxPixelsOption};
  if (movie_) return movie_->read(frame);
  return readImage(job_.input->expand(frame), options);
}

}  // namespace tesselon
