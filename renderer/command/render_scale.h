#pragma once
// The input as the host hands it to an effect at a reduced render scale: the layer shrunk by
// the downsample factors, each axis to ceil(size × num / den) pixels.
#include <cstdint>

#include "engine/tile_geometry.h"
#include "renderer/image_io/image.h"

namespace tesselon {

int32_t scaledSize(int32_t size, Ratio scale);

// The image at render scale, in its own depth; a copy when the scale is 1 on both axes.
// Throws std::bad_alloc.
Image scaleForRender(const Image& image, Ratio scaleX, Ratio scaleY);

}  // namespace tesselon
