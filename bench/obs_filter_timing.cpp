// The OBS filter's own time per frame: its filter_video callback, in a process running libobs,
// called on RGBA and I420 frames of a size as OBS calls it for a media source or a camera. libobs
// starts only with an X display (for its hotkeys), so this runs under one (Xvfb); nothing is
// drawn.
//
// Usage: tesselon-obs-filter-timing WIDTH HEIGHT FORMAT(rgba|i420) QUALITY(full|draft) THREADS(0 = all) [FRAMES]
// Prints the median and the fastest time per frame in milliseconds.
#include <X11/Xlib.h>
#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "obs/tile_filter.h"

namespace {

// Only warnings and errors, on standard error.
void quiet(int level, const char* format, va_list args, void*) {
  if (level > LOG_WARNING) return;
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

int usage() {
  std::fprintf(stderr, "usage: tesselon-obs-filter-timing WIDTH HEIGHT rgba|i420 full|draft THREADS [FRAMES]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) return usage();
  const uint32_t width = static_cast<uint32_t>(std::atoi(argv[1]));
  const uint32_t height = static_cast<uint32_t>(std::atoi(argv[2]));
  const std::string format = argv[3];
  const std::string quality = argv[4];
  const int threads = std::atoi(argv[5]);
  const int frames = argc == 7 ? std::atoi(argv[6]) : 60;
  if (width == 0 || height == 0 || frames < 1 || (format != "rgba" && format != "i420") ||
      (quality != "full" && quality != "draft")) {
    return usage();
  }

  base_set_log_handler(quiet, nullptr);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display: run under one (Xvfb)\n");
    return 1;
  }
  obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
  obs_set_nix_platform_display(display);
  if (!obs_startup("en-US", nullptr, nullptr)) {
    std::fprintf(stderr, "obs_startup failed\n");
    return 1;
  }
  const obs_source_info info = tesselon::obs::tileFilterInfo();
  obs_data_t* settings = obs_data_create();
  info.get_defaults(settings);
  obs_data_set_bool(settings, "draft", quality == "draft");
  obs_data_set_bool(settings, "draft-when-late", false);
  obs_data_set_int(settings, "threads", threads);
  obs_data_set_double(settings, "rotation", 30.0);
  obs_data_set_double(settings, "horizontal-scale", 80.0);
  void* filter = info.create(settings, nullptr);
  obs_data_release(settings);
  if (filter == nullptr) {
    std::fprintf(stderr, "cannot create the filter\n");
    return 1;
  }

  std::vector<uint8_t> frameBytes;
  obs_source_frame frame{};
  frame.width = width;
  frame.height = height;
  if (format == "rgba") {
    frameBytes.resize(static_cast<size_t>(width) * height * 4);
    frame.format = VIDEO_FORMAT_RGBA;
    frame.data[0] = frameBytes.data();
    frame.linesize[0] = width * 4;
  } else {
    const uint32_t cw = (width + 1) / 2;
    const uint32_t ch = (height + 1) / 2;
    frameBytes.resize(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(cw) * ch);
    frame.format = VIDEO_FORMAT_I420;
    frame.data[0] = frameBytes.data();
    frame.data[1] = frame.data[0] + static_cast<size_t>(width) * height;
    frame.data[2] = frame.data[1] + static_cast<size_t>(cw) * ch;
    frame.linesize[0] = width;
    frame.linesize[1] = cw;
    frame.linesize[2] = cw;
    video_format_get_parameters_for_format(VIDEO_CS_709, VIDEO_RANGE_PARTIAL, VIDEO_FORMAT_I420, frame.color_matrix,
                                           frame.color_range_min, frame.color_range_max);
  }
  for (size_t i = 0; i < frameBytes.size(); ++i) frameBytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
  const std::vector<uint8_t> original = frameBytes;
  std::vector<double> times;
  for (int i = 0; i < frames + 3; ++i) {
    std::memcpy(frameBytes.data(), original.data(), original.size());  // each frame a new picture
    const auto start = std::chrono::steady_clock::now();
    obs_source_frame* out = info.filter_video(filter, &frame);
    const auto took = std::chrono::steady_clock::now() - start;
    if (out != &frame) {
      std::fprintf(stderr, "the filter did not hand the frame back\n");
      return 1;
    }
    if (i >= 3) times.push_back(std::chrono::duration<double, std::milli>(took).count());  // after warming up
  }
  std::sort(times.begin(), times.end());
  std::printf("%ux%u %s %s threads=%d: median %.2f ms, fastest %.2f ms over %d frames\n", width, height, format.c_str(),
              quality.c_str(), threads, times[times.size() / 2], times.front(), frames);
  info.destroy(filter);
  obs_shutdown();
  return 0;
}
