#include "obs/tile_filter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <graphics/graphics.h>
#include <graphics/vec4.h>

#include "frame_renderer/frame_renderer.h"
#include "obs/behind_renderer.h"
#include "obs/filter_settings.h"
#include "obs/filter_values.h"
#include "obs/yuv_frames.h"

namespace tesselon::obs {
namespace {

constexpr const char* kLogPrefix = "[tesselon-obs] ";

// The matrix a frame's YUV-to-RGB colour matrix is made from: the one of OBS's own matrices for
// the frame's format and range it equals, else BT.709.
YuvMatrix matrixOf(const obs_source_frame& frame) {
  const struct {
    video_colorspace space;
    YuvMatrix matrix;
  } candidates[] = {{VIDEO_CS_601, YuvMatrix::Bt601}, {VIDEO_CS_709, YuvMatrix::Bt709},
                    {VIDEO_CS_2100_PQ, YuvMatrix::Bt2020}};
  for (const auto& candidate : candidates) {
    float matrix[16];
    float low[3];
    float high[3];
    if (!video_format_get_parameters_for_format(candidate.space, frame.full_range ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL,
                                                frame.format, matrix, low, high)) {
      continue;
    }
    bool same = true;
    for (int i = 0; i < 16; ++i) same = same && std::abs(matrix[i] - frame.color_matrix[i]) < 1e-4f;
    if (same) return candidate.matrix;
  }
  return YuvMatrix::Bt709;
}

// The byte order of packed pixels, so that a finished frame is given back only to frames of its
// own order: RGBA (also YUV frames converted for the render), or BGRA.
constexpr int kRgbaOrder = 0;
constexpr int kBgraOrder = 1;
// A YUV frame's planes one after the other, handed to the worker whole: kYuvKind + its format.
constexpr int kYuvKind = 100;

// How far behind its frames the filter is: rendering each one in the chosen quality, rendering
// drafts (a full-quality frame was late), or rendering on a thread of its own one frame behind
// (a draft was late too). Values that change start again at the first.
enum LateLevel : int { kOnTime, kDrafts, kBehind };

bool isPackedRgb(video_format format) {
  return format == VIDEO_FORMAT_RGBA || format == VIDEO_FORMAT_BGRA || format == VIDEO_FORMAT_BGRX;
}

class TileFilter {
 public:
  TileFilter(obs_source_t* context, obs_data_t* settings) : context_(context) { update(settings); }

  ~TileFilter() {
    obs_enter_graphics();
    gs_texrender_destroy(drawn_);
    gs_stagesurface_destroy(staged_);
    gs_texture_destroy(output_);
    gs_samplerstate_destroy(pointSampler_);
    obs_leave_graphics();
  }

  void update(obs_data_t* settings) {
    const FilterChoice choice = filterChoiceOf(settings);
    std::lock_guard<std::mutex> lock(choiceMutex_);
    choice_ = choice;
    valuesChanged_ = true;  // new values are tried in the chosen quality again
  }

  obs_source_frame* filterVideo(obs_source_frame* frame) {
    if (frame == nullptr || frame->width == 0 || frame->height == 0) return frame;
    if (isPackedRgb(frame->format)) {
      renderPacked(*frame);
    } else if (YuvFrames::converts(frame->format)) {
      renderYuv(*frame);
    } else if (!formatLogged_) {
      formatLogged_ = true;
      blog(LOG_WARNING, "%sframes in %s are passed through unchanged: the filter does not take that format", kLogPrefix,
           get_video_format_name(frame->format));
    }
    return frame;
  }

  void render() {
    obs_source_t* target = obs_filter_get_target(context_);
    obs_source_t* parent = obs_filter_get_parent(context_);
    // An asynchronous source's frames have passed through filterVideo already.
    if (target == nullptr || parent == nullptr || (obs_source_get_output_flags(parent) & OBS_SOURCE_ASYNC) != 0) {
      obs_source_skip_video_filter(context_);
      return;
    }
    const uint32_t width = obs_source_get_width(target);
    const uint32_t height = obs_source_get_height(target);
    if (width == 0 || height == 0 || !readBack(target, width, height)) {
      obs_source_skip_video_filter(context_);
      return;
    }
    // BGRA renders as RGBA does: the effect treats the three colour channels alike.
    if (!renderOrExchange(width, height, kBgraOrder, pixels_.data())) {
      obs_source_skip_video_filter(context_);
      return;
    }
    drawOutput(width, height);
  }

 private:
  // The frame renderer for this size and thread count, made again when either changes. Null when
  // the engine cannot take the size or the memory cannot be had (said once in the log).
  FrameRenderer* rendererFor(uint32_t width, uint32_t height, int threads) {
    const int wanted = threads > 0 ? threads : hardwareThreads();
    if (renderer_ && renderer_->width() == static_cast<int32_t>(width) &&
        renderer_->height() == static_cast<int32_t>(height) && renderer_->threads() == wanted) {
      return renderer_.get();
    }
    renderer_.reset();
    try {
      renderer_ = std::make_unique<FrameRenderer>(width, height, wanted);
    } catch (const std::exception& e) {
      if (!sizeLogged_) {
        sizeLogged_ = true;
        blog(LOG_WARNING, "%sframes of %ux%u are passed through unchanged: %s", kLogPrefix, width, height, e.what());
      }
    }
    return renderer_.get();
  }

  // The level for this frame, on OBS's thread: values that changed since the last frame bring the
  // filter back on time (after the worker's render in progress, which uses the same renderer).
  int frameLevel() {
    bool changed = false;
    {
      std::lock_guard<std::mutex> lock(choiceMutex_);
      std::swap(changed, valuesChanged_);
    }
    if (changed) {
      if (level_ == kBehind) behind_->drain();
      level_ = kOnTime;
    }
    return level_;
  }

  // One frame's packed pixels on OBS's thread: rendered, or, while the filter is behind, handed to
  // the worker and replaced by the last frame it finished. False when nothing was rendered.
  bool renderOrExchange(uint32_t width, uint32_t height, int order, uint8_t* pixels) {
    if (frameLevel() == kBehind) return behind_->exchange(packedFrameKey(width, height, order), pixels);
    if (!renderPixels(width, height, pixels, false)) return false;
    fellBehind(packedFrameKey(width, height, order), pixels);
    return true;
  }

  // After a frame rendered on OBS's thread that put the filter behind: that frame is the finished
  // one given back until the worker has finished its first.
  void fellBehind(const FrameKey& key, const uint8_t* bytes) {
    if (level_ != kBehind || seeded_) return;
    behind_->seed(key, bytes);
    seeded_ = true;
  }

  // Renders width x height packed 8-bit pixels in place. With "draft when late" on, a frame that
  // takes longer than one of OBS's frames moves the filter a level behind (full quality, drafts,
  // drafts one frame behind on a thread of its own) until the values change; the log says so
  // once for each. The worker's own renders (onWorker) do not move it.
  bool renderPixels(uint32_t width, uint32_t height, uint8_t* pixels, bool onWorker) {
    FilterChoice choice;
    {
      std::lock_guard<std::mutex> lock(choiceMutex_);
      choice = choice_;
    }
    FrameRenderer* renderer = rendererFor(width, height, choice.threads);
    if (renderer == nullptr) return false;
    const bool draft = choice.draft || (level_ != kOnTime && choice.draftWhenLate);
    const FrameValues values = frameValuesOf(choice.values, draft);
    auto* frame = reinterpret_cast<uint32_t*>(pixels);
    const auto start = std::chrono::steady_clock::now();
    renderer->render(values, frame, frame);
    const auto took = std::chrono::steady_clock::now() - start;
    if (onWorker || !choice.draftWhenLate || took <= frameInterval()) return true;
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    if (!draft) {
      level_ = kDrafts;
      if (!draftsLogged_) {
        draftsLogged_ = true;
        blog(LOG_WARNING, "%sa %ux%u frame took %.1f ms, longer than a frame at OBS's frame rate: drafts follow until "
             "the values change", kLogPrefix, width, height, ms);
      }
      return true;
    }
    if (!behind_) {
      try {
        behind_ = std::make_unique<BehindRenderer>([this](const FrameKey& key, uint8_t* bytes) { renderBehind(key, bytes); });
      } catch (const std::exception&) {
        return true;  // no thread to be had: drafts on OBS's thread
      }
    }
    level_ = kBehind;
    seeded_ = false;  // the caller seeds the worker with this frame as it hands it on
    if (!behindLogged_) {
      behindLogged_ = true;
      blog(LOG_WARNING, "%sa %ux%u draft took %.1f ms, longer than a frame at OBS's frame rate: frames are rendered on "
           "a thread of their own and shown a frame or more late until the values change", kLogPrefix, width, height, ms);
    }
    return true;
  }

  // The worker's render of a frame handed over: packed pixels as they are; a YUV frame's planes
  // converted, rendered and converted back with the worker's own conversion and buffer.
  void renderBehind(const FrameKey& key, uint8_t* bytes) {
    if (key.kind < kYuvKind) {
      renderPixels(key.width, key.height, bytes, true);
      return;
    }
    const FramePlanes planes = planesOver(key, bytes);
    try {
      workerPixels_.resize(static_cast<size_t>(key.width) * key.height * 4);
    } catch (const std::bad_alloc&) {
      return;
    }
    if (!workerYuv_.toRgba(planes, workerPixels_.data())) return;
    if (key.flip) flipRows(workerPixels_, key.width, key.height);
    renderPixels(key.width, key.height, workerPixels_.data(), true);
    if (key.flip) flipRows(workerPixels_, key.width, key.height);
    workerYuv_.fromRgba(workerPixels_.data(), planes);
  }

  // A YUV frame's planes over its bytes laid out one after the other.
  static FramePlanes planesOver(const FrameKey& key, uint8_t* bytes) {
    FramePlanes planes;
    planes.format = static_cast<video_format>(key.kind - kYuvKind);
    planes.width = key.width;
    planes.height = key.height;
    planes.fullRange = key.fullRange;
    planes.matrix = static_cast<YuvMatrix>(key.matrix);
    size_t offset = 0;
    for (int p = 0; p < planeCount(planes.format) && p < 4; ++p) {
      planes.data[p] = bytes + offset;
      planes.linesize[p] = key.linesize[p];
      offset += static_cast<size_t>(key.linesize[p]) * planeRows(planes.format, p, key.height);
    }
    return planes;
  }

  static std::chrono::nanoseconds frameInterval() {
    obs_video_info video{};
    if (!obs_get_video_info(&video) || video.fps_num == 0) return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(1000000000ll * video.fps_den / video.fps_num);
  }

  // A packed frame: rendered where it lies when its rows have no padding and it is not shown
  // upside down, else through a copy (the picture as shown, top row first).
  void renderPacked(obs_source_frame& frame) {
    const uint32_t width = frame.width;
    const uint32_t height = frame.height;
    const size_t row = static_cast<size_t>(width) * 4;
    const bool inPlace = frame.linesize[0] == row && !frame.flip &&
                         reinterpret_cast<uintptr_t>(frame.data[0]) % alignof(uint32_t) == 0;
    uint8_t* pixels = frame.data[0];
    if (!inPlace) {
      if (!holdPixels(width, height)) return;
      pixels = pixels_.data();
      for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(pixels + y * row, frame.data[0] + static_cast<size_t>(shownRow(frame, y)) * frame.linesize[0], row);
      }
    }
    // BGRX's fourth byte is not alpha: the picture is opaque.
    if (frame.format == VIDEO_FORMAT_BGRX) {
      for (size_t i = 3; i < row * height; i += 4) pixels[i] = 255;
    }
    const int order = frame.format == VIDEO_FORMAT_RGBA ? kRgbaOrder : kBgraOrder;
    if (!renderOrExchange(width, height, order, pixels) || inPlace) return;
    for (uint32_t y = 0; y < height; ++y) {
      std::memcpy(frame.data[0] + static_cast<size_t>(shownRow(frame, y)) * frame.linesize[0], pixels + y * row, row);
    }
  }

  // A YUV frame: converted, rendered and converted back on OBS's thread; while the filter is
  // behind, its planes go to the worker whole and the last frame it finished comes back.
  void renderYuv(obs_source_frame& frame) {
    FrameKey key;
    key.width = frame.width;
    key.height = frame.height;
    key.kind = kYuvKind + static_cast<int>(frame.format);
    key.fullRange = frame.full_range;
    key.flip = frame.flip;
    key.matrix = static_cast<int>(matrixOf(frame));
    const int count = std::min(planeCount(frame.format), 4);
    for (int p = 0; p < count; ++p) {
      key.linesize[p] = frame.linesize[p];
      key.bytes += static_cast<size_t>(frame.linesize[p]) * planeRows(frame.format, p, frame.height);
    }
    if (frameLevel() == kBehind) {
      if (!gather(frame, key)) return;
      if (behind_->exchange(key, gathered_.data())) scatter(frame, key);
      return;
    }
    if (!holdPixels(frame.width, frame.height)) return;
    FramePlanes planes;
    planes.format = frame.format;
    planes.width = frame.width;
    planes.height = frame.height;
    planes.fullRange = frame.full_range;
    planes.matrix = static_cast<YuvMatrix>(key.matrix);
    for (int p = 0; p < count; ++p) {
      planes.data[p] = frame.data[p];
      planes.linesize[p] = frame.linesize[p];
    }
    if (!yuv_.toRgba(planes, pixels_.data())) return;
    if (frame.flip) flipRows(pixels_, frame.width, frame.height);
    if (!renderPixels(frame.width, frame.height, pixels_.data(), false)) return;
    if (frame.flip) flipRows(pixels_, frame.width, frame.height);
    yuv_.fromRgba(pixels_.data(), planes);
    if (level_ == kBehind && !seeded_ && gather(frame, key)) fellBehind(key, gathered_.data());
  }

  // The frame's planes one after the other in gathered_, and back.
  bool gather(const obs_source_frame& frame, const FrameKey& key) {
    try {
      gathered_.resize(key.bytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    size_t offset = 0;
    for (int p = 0; p < std::min(planeCount(frame.format), 4); ++p) {
      const size_t size = static_cast<size_t>(key.linesize[p]) * planeRows(frame.format, p, frame.height);
      std::memcpy(gathered_.data() + offset, frame.data[p], size);
      offset += size;
    }
    return true;
  }

  void scatter(obs_source_frame& frame, const FrameKey& key) {
    size_t offset = 0;
    for (int p = 0; p < std::min(planeCount(frame.format), 4); ++p) {
      const size_t size = static_cast<size_t>(key.linesize[p]) * planeRows(frame.format, p, frame.height);
      std::memcpy(frame.data[p], gathered_.data() + offset, size);
      offset += size;
    }
  }

  static uint32_t shownRow(const obs_source_frame& frame, uint32_t y) { return frame.flip ? frame.height - 1 - y : y; }

  static void flipRows(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
    const size_t row = static_cast<size_t>(width) * 4;
    for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(pixels.begin() + top * row, pixels.begin() + (top + 1) * row, pixels.begin() + bottom * row);
    }
  }

  // The copy buffer, grown to a frame of this size (and kept: frames of one size allocate once).
  bool holdPixels(uint32_t width, uint32_t height) {
    try {
      pixels_.resize(static_cast<size_t>(width) * height * 4);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // What the target draws, read back into pixels_ as BGRA: drawn into a texture with blending
  // off, so that its alpha stays as drawn, and copied out through a staging surface.
  bool readBack(obs_source_t* target, uint32_t width, uint32_t height) {
    if (drawn_ == nullptr) drawn_ = gs_texrender_create(GS_BGRA, GS_ZS_NONE);
    if (staged_ == nullptr || gs_stagesurface_get_width(staged_) != width ||
        gs_stagesurface_get_height(staged_) != height) {
      gs_stagesurface_destroy(staged_);
      staged_ = gs_stagesurface_create(width, height, GS_BGRA);
    }
    if (drawn_ == nullptr || staged_ == nullptr || !holdPixels(width, height)) return false;
    gs_texrender_reset(drawn_);
    if (!gs_texrender_begin(drawn_, width, height)) return false;
    vec4 clear;
    vec4_zero(&clear);
    gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
    gs_ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -100.0f, 100.0f);
    gs_blend_state_push();
    gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
    obs_source_video_render(target);
    gs_blend_state_pop();
    gs_texrender_end(drawn_);

    gs_stage_texture(staged_, gs_texrender_get_texture(drawn_));
    uint8_t* data = nullptr;
    uint32_t linesize = 0;
    if (!gs_stagesurface_map(staged_, &data, &linesize)) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    for (uint32_t y = 0; y < height; ++y) std::memcpy(pixels_.data() + y * row, data + static_cast<size_t>(y) * linesize, row);
    gs_stagesurface_unmap(staged_);
    return true;
  }

  // The rendered pixels uploaded and drawn in the target's place, unconverted.
  void drawOutput(uint32_t width, uint32_t height) {
    if (output_ == nullptr || gs_texture_get_width(output_) != width || gs_texture_get_height(output_) != height) {
      gs_texture_destroy(output_);
      output_ = gs_texture_create(width, height, GS_BGRA, 1, nullptr, GS_DYNAMIC);
      if (output_ == nullptr) return;
    }
    gs_texture_set_image(output_, pixels_.data(), width * 4, false);
    // Point sampling: each pixel takes its own texel, where a linear sampler's coordinates, a
    // hair off a texel's centre, would mix in a neighbour.
    if (pointSampler_ == nullptr) {
      gs_sampler_info point{};
      point.filter = GS_FILTER_POINT;
      point.address_u = GS_ADDRESS_CLAMP;
      point.address_v = GS_ADDRESS_CLAMP;
      point.address_w = GS_ADDRESS_CLAMP;
      pointSampler_ = gs_samplerstate_create(&point);
    }
    const bool srgb = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(false);
    gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
    gs_eparam_t* image = gs_effect_get_param_by_name(effect, "image");
    gs_effect_set_texture(image, output_);
    if (pointSampler_ != nullptr) gs_effect_set_next_sampler(image, pointSampler_);
    while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(output_, 0, width, height);
    gs_enable_framebuffer_srgb(srgb);
  }

  obs_source_t* context_;
  std::mutex choiceMutex_;
  FilterChoice choice_;
  bool valuesChanged_ = false;
  std::atomic<int> level_{kOnTime};  // set on OBS's thread; the worker reads it
  std::unique_ptr<FrameRenderer> renderer_;  // OBS's thread's, or the worker's while behind
  std::vector<uint8_t> pixels_;
  YuvFrames yuv_;
  std::vector<uint8_t> gathered_;      // a YUV frame's planes for the worker
  std::vector<uint8_t> workerPixels_;  // the worker's own: its RGBA frame and conversion
  YuvFrames workerYuv_;
  bool seeded_ = true;
  gs_texrender_t* drawn_ = nullptr;
  gs_stagesurf_t* staged_ = nullptr;
  gs_texture_t* output_ = nullptr;
  gs_samplerstate_t* pointSampler_ = nullptr;
  bool formatLogged_ = false;
  bool sizeLogged_ = false;  // written by whichever thread renders, one at a time
  bool draftsLogged_ = false;
  bool behindLogged_ = false;
  std::unique_ptr<BehindRenderer> behind_;  // last: its worker stops before what it uses goes
};

const char* filterName(void*) { return "Tesselon"; }

void* createFilter(obs_data_t* settings, obs_source_t* context) {
  try {
    return new TileFilter(context, settings);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void destroyFilter(void* data) { delete static_cast<TileFilter*>(data); }

void updateFilter(void* data, obs_data_t* settings) { static_cast<TileFilter*>(data)->update(settings); }

obs_source_frame* filterVideo(void* data, obs_source_frame* frame) {
  return static_cast<TileFilter*>(data)->filterVideo(frame);
}

void renderFilter(void* data, gs_effect_t*) { static_cast<TileFilter*>(data)->render(); }

}  // namespace

obs_source_info tileFilterInfo() {
  obs_source_info info{};
  info.id = kFilterId;
  info.type = OBS_SOURCE_TYPE_FILTER;
  // Not marked asynchronous: OBS offers such filters only on asynchronous sources, and this one
  // also draws on synchronous ones. filter_video is called for every filter that has it.
  info.output_flags = OBS_SOURCE_VIDEO;
  info.get_name = filterName;
  info.create = createFilter;
  info.destroy = destroyFilter;
  info.update = updateFilter;
  info.get_defaults = setFilterDefaults;
  info.get_properties = filterProperties;
  info.filter_video = filterVideo;
  info.video_render = renderFilter;
  return info;
}

}  // namespace tesselon::obs
