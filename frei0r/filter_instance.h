#pragma once
// One frei0r filter instance: the values the frei0r host has set, and the frame renderer
// for the frame size it was made for, made in the constructor so that a frame allocates nothing.
#include <cstdint>

#include "frame_renderer/frame_renderer.h"
#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r {

class FilterInstance {
 public:
  // Throws std::invalid_argument for a size the engine cannot take (0, rows longer than int32
  // bytes, more than 2^31 - 1 pixels), std::bad_alloc when the frame buffer cannot be had,
  // std::system_error when no thread can be started.
  FilterInstance(unsigned width, unsigned height);

  Frei0rValues& values() { return values_; }
  const Frei0rValues& values() const { return values_; }

  // Renders one frame of width x height RGBA8888 pixels, as the plug-in renders an 8-bit smart
  // render of the whole frame at full resolution. in and out may be the same frame.
  void render(const uint32_t* in, uint32_t* out) noexcept;

 private:
  Frei0rValues values_;
  FrameRenderer renderer_;
};

}  // namespace tesselon::frei0r
