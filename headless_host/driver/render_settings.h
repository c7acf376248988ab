#pragma once
// What the headless host tells the plug-in about one render.
#include <cstdint>
#include <optional>

#include "headless_host/state/rect.h"
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

struct RenderSettings {
  // Time in host units: seconds = currentTime / timeScale.
  A_long currentTime = 0;
  A_long timeStep = 1;
  A_u_long timeScale = 30;
  A_long totalTime = 300;

  PF_RationalScale downsampleX{1, 1};
  PF_RationalScale downsampleY{1, 1};
  PF_RationalScale pixelAspect{1, 1};
  PF_Quality quality = PF_Quality_HI;

  // Smart render: the request rectangle in layer coordinates at render resolution;
  // default the whole input layer (its bounds at its origin).
  std::optional<Rect> request;
  PF_Field field = PF_Field_FRAME;
  PF_ChannelMask channelMask = PF_ChannelMask_ARGB;
  bool preserveRgbOfZeroAlpha = false;

  // in_data->width / height, the layer's full-resolution size; default the input world's size
  // divided by the downsample factors (rounded to nearest).
  std::optional<int32_t> layerWidth;
  std::optional<int32_t> layerHeight;

  // Threads over which the pixel iterators split the area into row bands (at least 1).
  int iterationThreads = 1;
};

}  // namespace tesselon::headless
