#pragma once
// The input as the host hands it to an effect at a reduced render scale: the layer shrunk by
// the downsample factors, each axis to ceil(size × num / den) pixels.
#include <cstdint>

#include "host_interface/pf_basic_types.h"
#include "image_io/image.h"

namespace tesselon {

int32_t scaledSize(int32_t size, PF_RationalScale scale);

// The image at render scale, in its own depth; a copy when the scale is 1 on both axes.
// Throws std::bad_alloc.
Image scaleForRender(const Image& image, PF_RationalScale scaleX, PF_RationalScale scaleY);

}  // namespace tesselon
