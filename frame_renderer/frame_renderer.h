#pragma once
// A whole RGBA8888 frame (bytes red, green, blue, alpha) rendered from the effect's values, as
// the plug-in renders an 8-bit smart render of the whole frame at full resolution, without a
// host: the frei0r filter and the WebAssembly module call it. What every frame reuses (the
// input in the engine's pixel order, the worker threads) is made in the constructor, so that a
// frame allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/pixel_types.h"
#include "frame_renderer/frame_path.h"
#include "frame_renderer/frame_values.h"
#include "frame_renderer/fused_rows.h"
#include "host_pixel_services/row_workers.h"

namespace tesselon {

class FrameRenderer {
 public:
  // Frames of width x height pixels, rendered on `threads` threads in all (the caller's
  // included; at least 1). Throws std::invalid_argument for a size the engine cannot take (0,
  // rows longer than int32 bytes, more than 2^31 - 1 pixels), std::bad_alloc when the frame
  // buffer cannot be had.
  FrameRenderer(unsigned width, unsigned height, int threads);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int threads() const { return workers_.threads(); }

  // Renders one frame: in and out hold width x height RGBA8888 pixels, rows without padding;
  // they may be the same frame. One render at a time per renderer.
  void render(const FrameValues& values, const uint32_t* in, uint32_t* out) noexcept;

  // The way frames are rendered: the one TESSELON_FRAME_PATH asks for where the processor has
  // it, else the fastest it has (frame_renderer/frame_path.h). Every path gives the same bytes.
  frame_renderer::FramePath framePath() const { return framePath_; }
  // False, and the path unchanged, where the processor does not have the path.
  bool useFramePath(frame_renderer::FramePath path);

 private:
  int32_t width_;
  int32_t height_;
  std::vector<Pixel8> input_;  // the input frame in the engine's pixel order, for the sampler
  pixel_services::RowWorkers workers_;
  frame_renderer::FramePath framePath_;
  frame_renderer::ColumnTerms columns_;
};

// The processors this process may run on (its affinity mask, which taskset sets), else the
// machine's hardware threads; at least 1.
int hardwareThreads();

}  // namespace tesselon
