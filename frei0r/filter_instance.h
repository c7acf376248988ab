#pragma once
// One frei0r filter instance: the frame size it was made for, the parameter values the host has
// set, and what every frame's render reuses (the input frame in the host's pixel order, the
// records that describe it to the plug-in's input gathering, the worker threads), all made in
// the constructor so that a frame allocates nothing.
#include <cstdint>
#include <vector>

#include "frei0r/filter_parameters.h"
#include "host_interface/ae_effect.h"
#include "pixel_services/pixel_buffer.h"
#include "pixel_services/row_workers.h"

namespace tesselon::frei0r {

class FilterInstance {
 public:
  // Throws std::invalid_argument for a size the engine cannot take (0, rows longer than int32
  // bytes, more than 2^31 - 1 pixels), std::bad_alloc when the frame buffer cannot be had,
  // std::system_error when no thread can be started.
  FilterInstance(unsigned width, unsigned height);

  FilterSettings& settings() { return settings_; }
  const FilterSettings& settings() const { return settings_; }

  // Renders one frame of width x height RGBA8888 pixels, as the plug-in renders an 8-bit smart
  // render of the whole frame at full resolution. in and out may be the same frame.
  void render(const uint32_t* in, uint32_t* out) noexcept;

 private:
  pixel_services::PixelBuffer<PF_Pixel> frameBuffer(uint32_t* frame) const;

  int32_t width_;
  int32_t height_;
  std::size_t pixelCount_;
  FilterSettings settings_;
  std::vector<PF_Pixel> hostInput_;  // the input frame in the host's pixel order
  pixel_services::PixelBuffer<PF_Pixel> hostInputBuffer_;
  // The host's records of a whole-frame render: the layer is the frame, one world its input.
  PF_InData inData_{};
  PF_EffectWorld inputWorld_{};
  pixel_services::RowWorkers workers_;
};

}  // namespace tesselon::frei0r
