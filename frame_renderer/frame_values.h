#pragma once
// Everything a whole frame's render takes from the effect's values.
#include "engine/tile_geometry.h"

namespace tesselon {

struct FrameValues {
  EffectValues params;      // the parameters in the effect's units
  bool highQuality = true;  // off is Draft
  Ratio pixelAspect;        // the layer's pixel aspect, width / height
};

}  // namespace tesselon
