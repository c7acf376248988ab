/*
 * Runs libobs inside the test process, on an X display, and lets tests put pictures in and read
 * the results back. startObs comes first: it starts the library, registers the test sources and
 * loads the modules that the wrapper objects rely on. Pixels enter through FrameSource::show or a
 * PictureSource, and come out either as composed frames in a Canvas or as a source's own
 * asynchronous frame in a Probe. Those copies are made in libobs callbacks, so Canvas and Probe
 * share them with the waiting test under a mutex. The source wrappers each hold one reference and
 * release it when destroyed.
 */
#include "tests/obs/obs_session.h"

#include <X11/Xlib.h>
#include <obs-module.h>
#include <obs-nix-platform.h>
#include <util/base.h>
#include <util/platform.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tesselon::obs_testing {
namespace {

// How long a frame may take to reach the canvas or a probe: only a frame that never comes takes
// this long, so it is generous for a loaded two-core machine.
constexpr std::chrono::seconds kFrameWait{60};

// Guards logText, which libobs may append to from its own threads while a test reads it through
// loggedText.
std::mutex logMutex;
std::string logText;

void logHandler(int level, const char* format, va_list args, void*) {
  // vsnprintf cuts a longer message at 4095 characters and still terminates it.
  char line[4096];
  std::vsnprintf(line, sizeof line, format, args);
  std::lock_guard<std::mutex> lock(logMutex);
  logText += line;
  logText += '\n';
  // libobs level numbers fall as severity rises, so this echoes warnings and errors but not
  // information or debug lines.
  if (level <= LOG_WARNING) std::fprintf(stderr, "libobs: %s\n", line);
}

// Heights of each plane of a format at a frame height.
std::vector<uint32_t> planeHeights(video_format format, uint32_t height) {
  // Rounds up so that an odd last row keeps its chroma: a height of 5 gives 3 chroma rows.
  const uint32_t half = (height + 1) / 2;
  switch (format) {
    case VIDEO_FORMAT_I420: return {height, half, half};
    case VIDEO_FORMAT_NV12: return {height, half};
    case VIDEO_FORMAT_I444:
    // 4:2:2 halves only the chroma width, which emptyPlanes does, so the heights stay full.
    case VIDEO_FORMAT_I422: return {height, height, height};
    default: return {height};
  }
}

// --- The frame source -------------------------------------------------------------------------

const char* frameSourceName(void*) { return "Test frames"; }
// The source pointer doubles as the instance data: it is not null and nothing is allocated, so
// destroyNothing has nothing to free.
void* createFrameSource(obs_data_t*, obs_source_t* source) { return source; }
void destroyNothing(void*) {}

// --- The picture source -----------------------------------------------------------------------

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;
  // Made at the first draw, because graphics objects need the graphics context, which the
  // PictureSource constructor does not enter.
  gs_texture_t* texture = nullptr;
  gs_samplerstate_t* sampler = nullptr;  // point sampling: each pixel its own texel
};

// A single slot without a lock, so pictures must be created by one thread at a time. createPicture
// empties it, and from then on the source owns the Picture until destroyPicture deletes it.
Picture* pendingPicture = nullptr;  // handed from the constructor to create

const char* pictureName(void*) { return "Test picture"; }
void* createPicture(obs_data_t*, obs_source_t*) {
  Picture* picture = pendingPicture;
  pendingPicture = nullptr;
  return picture;
}
void destroyPicture(void* data) {
  auto* picture = static_cast<Picture*>(data);
  // A source can be destroyed on a thread that does not hold the graphics context, and both
  // destroy calls below need it.
  obs_enter_graphics();
  gs_texture_destroy(picture->texture);
  gs_samplerstate_destroy(picture->sampler);
  obs_leave_graphics();
  delete picture;
}
uint32_t pictureWidth(void* data) { return static_cast<Picture*>(data)->width; }
uint32_t pictureHeight(void* data) { return static_cast<Picture*>(data)->height; }
// Draws the picture's texels one to one, point-sampled, without sRGB conversion.
void renderPicture(void* data, gs_effect_t*) {
  auto* picture = static_cast<Picture*>(data);
  if (picture->texture == nullptr) {
    const uint8_t* levels[1] = {picture->bgra.data()};
    picture->texture = gs_texture_create(picture->width, picture->height, GS_BGRA, 1, levels, 0);
  }
  // The setting is shared by everything drawn in the frame, so it is saved here and put back after
  // the draw.
  const bool srgb = gs_framebuffer_srgb_enabled();
  gs_enable_framebuffer_srgb(false);
  if (picture->sampler == nullptr) {
    gs_sampler_info point{};
    point.filter = GS_FILTER_POINT;
    point.address_u = point.address_v = point.address_w = GS_ADDRESS_CLAMP;
    picture->sampler = gs_samplerstate_create(&point);
  }
  gs_effect_t* effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
  gs_eparam_t* image = gs_effect_get_param_by_name(effect, "image");
  gs_effect_set_texture(image, picture->texture);
  // The sampler replaces the effect's own for the draw that follows, so it has to be set again on
  // every render.
  gs_effect_set_next_sampler(image, picture->sampler);
  while (gs_effect_loop(effect, "Draw")) gs_draw_sprite(picture->texture, 0, picture->width, picture->height);
  gs_enable_framebuffer_srgb(srgb);
}

// --- The probe --------------------------------------------------------------------------------

struct ProbeState {
  std::mutex mutex;
  std::condition_variable arrived;
  // True from the moment capture asks until one frame has been copied or the wait has run out. It
  // is both the request and, once cleared, the sign that the frame is ready.
  bool wanted = false;
  Planes frame;
};

const char* probeName(void*) { return "Test probe"; }
void* createProbe(obs_data_t*, obs_source_t*) { return new ProbeState; }
void destroyProbe(void* data) { delete static_cast<ProbeState*>(data); }
// Hands the same frame on unchanged in every case, so a probe does not alter what it measures.
obs_source_frame* probeFrame(void* data, obs_source_frame* frame) {
  auto* state = static_cast<ProbeState*>(data);
  std::lock_guard<std::mutex> lock(state->mutex);
  if (!state->wanted || frame == nullptr) return frame;
  Planes copy = emptyPlanes(frame->format, frame->width, frame->height);
  copy.fullRange = frame->full_range;
  const std::vector<uint32_t> heights = planeHeights(frame->format, frame->height);
  for (size_t p = 0; p < copy.planes.size(); ++p) {
    for (uint32_t y = 0; y < heights[p]; ++y) {
      // Goes row by row because libobs may pad its rows: linesize can exceed rowBytes, while the
      // copy is tightly packed.
      std::memcpy(copy.planes[p].data() + y * copy.rowBytes[p], frame->data[p] + static_cast<size_t>(y) * frame->linesize[p],
                  copy.rowBytes[p]);
    }
  }
  state->frame = std::move(copy);
  // Cleared under the lock before notifying, since capture waits for exactly this. Later frames
  // are then ignored, and the first one is kept.
  state->wanted = false;
  state->arrived.notify_all();
  return frame;
}

void registerTestSources() {
  obs_source_info frames{};
  frames.id = "tesselon_test_frames";
  frames.type = OBS_SOURCE_TYPE_INPUT;
  frames.output_flags = OBS_SOURCE_ASYNC_VIDEO;
  frames.get_name = frameSourceName;
  frames.create = createFrameSource;
  frames.destroy = destroyNothing;
  obs_register_source(&frames);

  obs_source_info picture{};
  picture.id = "tesselon_test_picture";
  picture.type = OBS_SOURCE_TYPE_INPUT;
  // Custom draw tells libobs that the source picks its own effect, which renderPicture does by
  // looping the default effect itself.
  picture.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
  picture.get_name = pictureName;
  picture.create = createPicture;
  picture.destroy = destroyPicture;
  picture.get_width = pictureWidth;
  picture.get_height = pictureHeight;
  picture.video_render = renderPicture;
  obs_register_source(&picture);

  obs_source_info probe{};
  probe.id = "tesselon_test_probe";
  probe.type = OBS_SOURCE_TYPE_FILTER;
  probe.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
  probe.get_name = probeName;
  probe.create = createProbe;
  probe.destroy = destroyProbe;
  probe.filter_video = probeFrame;
  obs_register_source(&probe);
}

// Writes to why only on failure, so a caller's empty string stays empty when the module loads.
bool loadModule(const char* path, const char* data, std::string* why) {
  obs_module_t* module = nullptr;
  const int opened = obs_open_module(&module, path, data);
  if (opened != MODULE_SUCCESS) {
    *why = std::string("cannot open ") + path + " (" + std::to_string(opened) + ")";
    return false;
  }
  if (!obs_init_module(module)) {
    *why = std::string("cannot initialise ") + path;
    return false;
  }
  return true;
}

// Set only after obs_startup succeeds, so stopObs does not shut down a library that never started,
// and calling it twice is harmless.
bool obsStarted = false;

}  // namespace

void stopObs() {
  if (obsStarted) obs_shutdown();
  obsStarted = false;
}

// The work is done on the first call only. Later calls report the same outcome, so each test can
// call this without starting libobs again.
bool startObs(std::string* why) {
  static bool started = false;
  static std::string failure;
  if (started) {
    *why = failure;
    return failure.empty();
  }
  started = true;
  // Installed before anything else so that startup messages are captured too.
  base_set_log_handler(logHandler, nullptr);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    failure = "no X display (run under Xvfb)";
  } else {
    // The platform and display must be set before libobs starts its graphics, which uses them to
    // open the EGL context.
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!obs_startup("en-US", nullptr, nullptr)) {
      failure = "obs_startup failed";
    } else {
      obsStarted = true;
      {
        // The canvas goes at the end of this block, but its destructor removes only the callback,
        // so video stays up for the modules loaded below.
        const Canvas canvas(64, 64);  // the graphics module starts with the first video reset
      }
      registerTestSources();
      // The second module is not tried if the first fails, so failure keeps the first message.
      if (loadModule(TESSELON_OBS_MODULE_PATH, TESSELON_OBS_MODULE_DATA, &failure) &&
          loadModule(TESSELON_OBS_FFMPEG_MODULE, TESSELON_OBS_FFMPEG_DATA, &failure)) {
        obs_post_load_modules();
      }
    }
  }
  *why = failure;
  return failure.empty();
}

// Builds tightly packed, zeroed planes. Odd sizes round up: I420 at 5 by 3 gets rows of 5, 3 and 3
// bytes and heights of 3, 2 and 2, so planes of 15, 6 and 6 bytes.
Planes emptyPlanes(video_format format, uint32_t width, uint32_t height) {
  Planes planes;
  planes.format = format;
  planes.width = width;
  planes.height = height;
  const uint32_t halfWidth = (width + 1) / 2;
  switch (format) {
    case VIDEO_FORMAT_I420: planes.rowBytes = {width, halfWidth, halfWidth}; break;
    // The second plane interleaves both chroma samples, two bytes per pixel pair: a width of 5
    // gives 6 bytes.
    case VIDEO_FORMAT_NV12: planes.rowBytes = {width, halfWidth * 2}; break;
    case VIDEO_FORMAT_I444: planes.rowBytes = {width, width, width}; break;
    case VIDEO_FORMAT_I422: planes.rowBytes = {width, halfWidth, halfWidth}; break;
    case VIDEO_FORMAT_YUY2:
    case VIDEO_FORMAT_UYVY:
    // Two pixels share four bytes, so a width of 5 takes three groups, 12 bytes.
    case VIDEO_FORMAT_YVYU: planes.rowBytes = {halfWidth * 4}; break;
    case VIDEO_FORMAT_Y800: planes.rowBytes = {width}; break;
    case VIDEO_FORMAT_BGR3: planes.rowBytes = {width * 3}; break;
    default: planes.rowBytes = {width * 4}; break;
  }
  const std::vector<uint32_t> heights = planeHeights(format, height);
  for (size_t p = 0; p < planes.rowBytes.size(); ++p) {
    planes.planes.emplace_back(static_cast<size_t>(planes.rowBytes[p]) * heights[p < heights.size() ? p : 0]);
  }
  return planes;
}

std::string loggedText() {
  std::lock_guard<std::mutex> lock(logMutex);
  return logText;
}

Canvas::Canvas(uint32_t width, uint32_t height, uint32_t fps) : width_(width), height_(height) {
  obs_video_info video{};
  video.graphics_module = "libobs-opengl";
  video.fps_num = fps;
  video.fps_den = 1;
  // Rounds up to a multiple of 8, so 65 becomes 72. The extra columns and rows lie at the right
  // and bottom, and received leaves them out of its copy.
  video.base_width = (width + 7) / 8 * 8;
  video.base_height = (height + 7) / 8 * 8;
  video.output_width = video.base_width;
  video.output_height = video.base_height;
  video.output_format = VIDEO_FORMAT_BGRA;
  video.gpu_conversion = true;
  video.colorspace = VIDEO_CS_SRGB;
  video.range = VIDEO_RANGE_FULL;
  video.scale_type = OBS_SCALE_POINT;
  const int reset = obs_reset_video(&video);
  if (reset != OBS_VIDEO_SUCCESS) std::fprintf(stderr, "obs_reset_video: %d\n", reset);
  // Passes this as the callback's parameter, so the object must stay at its address until the
  // destructor removes the callback.
  obs_add_raw_video_callback(nullptr, received, this);
}

Canvas::~Canvas() { obs_remove_raw_video_callback(received, this); }

void Canvas::received(void* param, video_data* frame) {
  auto* canvas = static_cast<Canvas*>(param);
  const size_t row = static_cast<size_t>(canvas->width_) * 4;
  // The copy is made before taking the lock, so a test that is polling is not held up by it.
  std::vector<uint8_t> copy(row * canvas->height_);
  for (uint32_t y = 0; y < canvas->height_; ++y) {
    std::memcpy(copy.data() + y * row, frame->data[0] + static_cast<size_t>(y) * frame->linesize[0], row);
  }
  std::lock_guard<std::mutex> lock(canvas->mutex_);
  canvas->last_ = std::move(copy);
  ++canvas->count_;
}

// Waits until more than skip frames have arrived since the call: with count_ at 10 and a skip of
// 2, it returns once the count reaches 13. Polling may land on a later frame than that. If time
// runs out the result is empty.
std::vector<uint8_t> Canvas::nextFrame(int skip) {
  uint64_t start;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    start = count_;
  }
  const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (count_ > start + static_cast<uint64_t>(skip)) return last_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

// Tests fresh frames until one satisfies wanted; frames that come and go between two polls are
// passed over. On a timeout it returns the last frame tested, or an empty one if none came, so the
// caller can still compare it.
std::vector<uint8_t> Canvas::frameWhere(int skip, const std::function<bool(const std::vector<uint8_t>&)>& wanted) {
  uint64_t seen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    seen = count_ + static_cast<uint64_t>(skip);
  }
  std::vector<uint8_t> frame;
  const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
  while (std::chrono::steady_clock::now() < deadline) {
    bool fresh = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (count_ > seen) {
        // Jumps to the current count so that the same frame is not tested twice.
        seen = count_;
        frame = last_;
        fresh = true;
      }
    }
    // Runs outside the lock, so a slow check does not block the video callback.
    if (fresh && wanted(frame)) return frame;
    if (!fresh) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return frame;
}

FrameSource::FrameSource() : source_(obs_source_create("tesselon_test_frames", "frames", nullptr, nullptr)) {
  // Unbuffered frames are shown as they arrive instead of being queued and paced by their
  // timestamps.
  obs_source_set_async_unbuffered(source_, true);
}

FrameSource::~FrameSource() { obs_source_release(source_); }

// The frame only points into planes. libobs copies the pixels during the output call, so planes
// need not outlive it.
void FrameSource::show(const Planes& planes, bool flip) {
  obs_source_frame frame{};
  for (size_t p = 0; p < planes.planes.size(); ++p) {
    frame.data[p] = const_cast<uint8_t*>(planes.planes[p].data());
    frame.linesize[p] = planes.rowBytes[p];
  }
  frame.width = planes.width;
  frame.height = planes.height;
  frame.format = planes.format;
  frame.full_range = planes.fullRange;
  frame.flip = flip;
  frame.timestamp = os_gettime_ns();
  video_format_get_parameters_for_format(VIDEO_CS_709, planes.fullRange ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL,
                                         planes.format, frame.color_matrix, frame.color_range_min,
                                         frame.color_range_max);
  obs_source_output_video(source_, &frame);
}

PictureSource::PictureSource(uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra) {
  // Must be filled before the next line, because createPicture takes it while obs_source_create is
  // running. The pixels must be packed rows of width * 4 bytes.
  pendingPicture = new Picture{width, height, bgra, nullptr, nullptr};
  source_ = obs_source_create("tesselon_test_picture", "picture", nullptr, nullptr);
}

PictureSource::~PictureSource() { obs_source_release(source_); }

Probe::Probe(obs_source_t* parent)
    : parent_(parent), filter_(obs_source_create("tesselon_test_probe", "probe", nullptr, nullptr)) {
  obs_source_filter_add(parent_, filter_);
}

Probe::~Probe() {
  // The parent's filter list holds a reference of its own, so the filter must leave the list as
  // well as be released here.
  obs_source_filter_remove(parent_, filter_);
  obs_source_release(filter_);
}

Planes Probe::capture(const std::function<void()>& show) {
  auto* state = static_cast<ProbeState*>(obs_obj_get_data(filter_));
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    // Armed before show runs, so the frame it produces cannot slip past; the old frame is cleared
    // so that a timeout returns empty planes.
    state->wanted = true;
    state->frame = Planes{};
  }
  // Called without the lock, which probeFrame needs in order to deliver the frame.
  show();
  std::unique_lock<std::mutex> lock(state->mutex);
  state->arrived.wait_for(lock, kFrameWait, [state] { return !state->wanted; });
  // After a timeout this withdraws the request, so a late frame is not copied.
  state->wanted = false;
  return state->frame;
}

TileFilter::TileFilter(obs_source_t* parent, const std::string& json) : parent_(parent) {
  obs_data_t* settings = obs_data_create_from_json(json.c_str());
  filter_ = obs_source_create("tesselon_filter", "tesselon", settings, nullptr);
  // The source keeps what it needs of the settings, so only this function's own reference is
  // dropped.
  obs_data_release(settings);
  obs_source_filter_add(parent_, filter_);
}

TileFilter::~TileFilter() {
  obs_source_filter_remove(parent_, filter_);
  obs_source_release(filter_);
}

void TileFilter::update(const std::string& json) {
  obs_data_t* settings = obs_data_create_from_json(json.c_str());
  // libobs applies these over the filter's current settings, so the JSON need only name the keys
  // that change.
  obs_source_update(filter_, settings);
  obs_data_release(settings);
}

}  // namespace tesselon::obs_testing
