#include "renderer/command/frame_loop.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>

#include "renderer/image_io/image_convert.h"
#include "renderer/image_io/image_reader.h"
#include "renderer/image_io/image_writer.h"
#include "renderer/image_io/quiet_stderr.h"
#include "renderer/command/render_scale.h"
#include "renderer/image_io/test_pattern.h"

namespace tesselon {
namespace {

// The folder that will hold the output must exist and take new files; checked before any
// rendering so that a long render does not end in a failed write.
Status checkOutputFolder(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (!std::filesystem::exists(status)) return fail(target.string() + ": folder " + folder.string() + " does not exist");
  if (!std::filesystem::is_directory(status)) return fail(target.string() + ": " + folder.string() + " is not a folder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return fail(target.string() + ": folder " + folder.string() + " is not writable");
  }
  return success();
}

class InputSource {
 public:
  explicit InputSource(const RenderJob& job) : job_(job) {}

  // The input of one frame at render scale and depth. A still or the pattern is read once.
  Expected<const Image*> frame(int64_t frame) {
    const bool sequence = job_.input && job_.input->hasFrameField();
    if (loaded_ && !sequence) return &prepared_;
    Expected<Image> original = read(frame);
    if (!original) return Failure{original.error()};
    try {
      Image scaled = scaleForRender(original.value(), job_.renderScale, job_.renderScale);
      const ImageDepth depth = job_.depth.value_or(scaled.depth());
      prepared_ = scaled.depth() == depth ? std::move(scaled) : convertDepth(scaled, depth);
    } catch (const std::bad_alloc&) {
      return fail(name(frame) + ": out of memory for the image at render scale");
    }
    fullWidth_ = original.value().width();
    fullHeight_ = original.value().height();
    loaded_ = true;
    return &prepared_;
  }

  int32_t fullWidth() const { return fullWidth_; }
  int32_t fullHeight() const { return fullHeight_; }

 private:
  std::string name(int64_t frame) const { return job_.input ? job_.input->expand(frame) : "test pattern"; }

  Expected<Image> read(int64_t frame) const {
    if (!job_.input) {
      // The pattern is made at the render's depth, so that no detail is lost on the way.
      return makeTestPattern(job_.depth.value_or(ImageDepth::Bits8));
    }
    const QuietStderr quiet;
    return readImage(job_.input->expand(frame), ImageReadOptions{job_.maxPixels});
  }

  const RenderJob& job_;
  Image prepared_;
  bool loaded_ = false;
  int32_t fullWidth_ = 0, fullHeight_ = 0;
};

headless::RenderSettings settingsFor(const RenderJob& job, int64_t frame, const InputSource& input) {
  headless::RenderSettings s;
  s.currentTime = A_long(frame);
  s.timeStep = 1;
  s.timeScale = kFramesPerSecond;
  const int64_t total = job.frames.frameAt(job.frames.count() - 1) + 1;
  s.totalTime = total > INT32_MAX ? INT32_MAX : A_long(total);
  s.downsampleX = PF_RationalScale{job.renderScale.num, job.renderScale.den};
  s.downsampleY = s.downsampleX;
  s.pixelAspect = PF_RationalScale{job.pixelAspect.num, job.pixelAspect.den};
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
  const std::string firstTarget = job.output.expand(job.frames.first);
  if (Status folder = checkOutputFolder(firstTarget); !folder) return folder;
  if (Status format = checkOutputFormat(firstTarget); !format) return format;

  InputSource input(job);
  ProgressDisplay progress(stderr, job.progress);
  const int64_t count = job.frames.count();
  for (int64_t i = 0; i < count; ++i) {
    const int64_t frame = job.frames.frameAt(i);
    progress.update("frame", i, count);
    Expected<const Image*> source = input.frame(frame);
    if (!source) return fail(source.error());
    if (Status able = session.requireCapabilities(job.path, source.value()->depth()); !able) return able;
    Expected<Image> rendered = session.render(*source.value(), settingsFor(job, frame, input), job.path);
    if (!rendered) return fail(rendered.error());
    const std::string target = job.output.expand(frame);
    if (rendered.value().empty()) {
      return fail(target + ": the render is empty (the region lies outside the layer)");
    }
    if (Status written = writeImage(rendered.value(), target); !written) return written;
    progress.update("frame", i + 1, count);
  }
  progress.finish();
  return success();
}

}  // namespace tesselon
