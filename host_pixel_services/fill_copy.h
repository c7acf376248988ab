#pragma once
// Fill and copy of pixel buffers. Rectangles are in the buffer's pixel coordinates; a null
// rectangle means the whole buffer, and every rectangle is clipped to its buffer, so nothing is
// written outside a buffer's pixels (row padding included). Pixel is PF_Pixel, PF_Pixel16 or
// PF_PixelFloat.
#include "host_interface/ae_effect.h"
#include "host_pixel_services/pixel_buffer.h"

namespace tesselon::pixel_services {

// Sets every pixel of the clipped area to value.
template <class Pixel>
void fill(const PixelBuffer<Pixel>& dst, const PF_LRect* area, const Pixel& value);

// Copies the source rectangle to the destination rectangle, anchored at their top-left corners,
// over the smaller of their sizes. Destination pixels whose source lies outside the source
// buffer become transparent black, as the samplers treat the outside. src and dst may be the
// same pixels: the copy then moves like memmove.
template <class Pixel>
void copy(const PixelBuffer<Pixel>& src, const PixelBuffer<Pixel>& dst, const PF_LRect* srcRect,
          const PF_LRect* dstRect);

class RowWorkers;

// The same copy with its rows spread over up to `threads` of the workers' threads, where the two
// buffers' memory does not overlap (else on the calling thread, in the order above).
template <class Pixel>
void copy(const PixelBuffer<Pixel>& src, const PixelBuffer<Pixel>& dst, const PF_LRect* srcRect,
          const PF_LRect* dstRect, RowWorkers& workers, int threads);

}  // namespace tesselon::pixel_services
