#pragma once
// Sampling of a pixel buffer at 16.16 positions, at 8, 16 and float bits (PF_Pixel, PF_Pixel16,
// PF_PixelFloat), as the host documents its own samplers:
// - an integer 16.16 position (x = i * 65536) is the centre of pixel i; pixel i covers [i - 0.5, i + 0.5);
// - an axis with radius <= 0 is sampled bilinearly at the position (the two nearest pixel centres,
//   weighted by distance); with radius r > 0 the axis is box-filtered over [pos - r, pos + r], each
//   pixel weighted by the length of it that the box covers, divided by 2r;
// - pixels outside the buffer count as transparent black (they weigh, but bring no alpha);
// - colours are straight: alpha = sum of weight * alpha; colour = sum of weight * alpha * colour
//   divided by that sum, so a half-covered edge pixel keeps its colour and halves its alpha; when
//   the summed alpha weight is 0, all four channels are 0;
// - 8-bit and 16-bit results are rounded to nearest (halves up) and clamped to 0..255 / 0..32768;
//   float results are neither rounded nor clamped.
// Extreme positions and radii (up to the int32 range) are safe: the box is clipped to the buffer
// before any loop, coverage lengths are computed in 64-bit integers (1/65536 pixel). At 8 and
// 16 bits the sums are exact integers, so results are the exact ratios rounded; float sums in double.
// None of them allocates, locks or touches shared state: any number of threads may sample at once.
#include <type_traits>

#include "host_interface/ae_effect.h"
#include "host_pixel_services/bilinear_sampling.h"
#include "host_pixel_services/pixel_buffer.h"

namespace tesselon::pixel_services {

// Pixel is PF_Pixel, PF_Pixel16 or PF_PixelFloat (instantiated for those three).

// The pixel containing the position (transparent outside).
template <class Pixel>
void sampleNearest(const PixelBuffer<Pixel>& src, PF_Fixed x, PF_Fixed y, Pixel* out);

// Bilinear on both axes: sampleArea with both radii 0. Inline (see bilinear_sampling.h).
template <class Pixel>
[[gnu::always_inline]] inline void sampleBilinear(const PixelBuffer<Pixel>& src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    detail::bilinearFloat(src, x, y, out);
  } else {
    detail::bilinearInteger(src, x, y, out);
  }
}

// Box-filtered on each axis whose radius is > 0 (at least one), bilinear on the other.
template <class Pixel>
void sampleBox(const PixelBuffer<Pixel>& src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
               Pixel* out);

// Box-filtered on each axis whose radius is > 0, bilinear on the others.
template <class Pixel>
[[gnu::always_inline]] inline void sampleArea(const PixelBuffer<Pixel>& src, PF_Fixed x, PF_Fixed y, PF_Fixed xRadius, PF_Fixed yRadius,
                       Pixel* out) {
  if (xRadius <= 0 && yRadius <= 0) {
    sampleBilinear(src, x, y, out);
  } else {
    sampleBox(src, x, y, xRadius, yRadius, out);
  }
}

}  // namespace tesselon::pixel_services
