#pragma once
// Resizing for previews: each output pixel is the area-weighted mean of the input
// pixels it covers (a box filter), so that shrinking averages detail instead of
// dropping it.
#include <cstdint>
#include <vector>

#include "image_io/image.h"

namespace tesselon {

// The image at width × height, as float pixels with colour multiplied by alpha (ready
// to be laid over a background: result = pixel + background × (1 − alpha)). Averaging
// premultiplied colour keeps the colour of transparent pixels out of the mix.
std::vector<PF_PixelFloat> resamplePremultiplied(const Image& image, int32_t width, int32_t height);

}  // namespace tesselon
