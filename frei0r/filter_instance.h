#pragma once
// One frei0r filter instance: the frame size it was made for, the parameter values the host has
// set, and what every frame's render reuses (the frame in the engine's pixel order, the worker
// threads), all made once in the constructor so that a frame allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/pixel_types.h"
#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r {

class FilterInstance {
 public:
  // Throws std::invalid_argument for a size the engine cannot take (0, rows longer than int32
  // bytes, more than 2^31 - 1 pixels), std::bad_alloc when the frame buffer cannot be had.
  FilterInstance(unsigned width, unsigned height);

  FilterSettings& settings() { return settings_; }
  const FilterSettings& settings() const { return settings_; }

  // Renders one frame of width x height RGBA8888 pixels. in and out may be the same frame.
  void render(const uint32_t* in, uint32_t* out) noexcept;

 private:
  int32_t width_;
  int32_t height_;
  std::size_t pixelCount_;
  FilterSettings settings_;
  std::vector<Pixel8> hostInput_;  // the input frame in the engine's pixel order
};

}  // namespace tesselon::frei0r
