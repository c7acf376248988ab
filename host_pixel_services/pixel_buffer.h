#pragma once
// A view of pixels in memory: rows of `width` pixels, `rowBytes` apart (rows may carry padding).
// The pixel services work on such views; bufferOf() makes one from a host world record.
#include <cstddef>
#include <cstdint>

#include "host_interface/ae_effect.h"

namespace tesselon::pixel_services {

template <class Pixel>
struct PixelBuffer {
  std::byte* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int64_t rowBytes = 0;

  Pixel* row(int64_t y) const { return reinterpret_cast<Pixel*>(data + y * rowBytes); }
};

// The pixels a world record describes, read as Pixel (the caller knows the world's depth).
template <class Pixel>
PixelBuffer<Pixel> bufferOf(const PF_EffectWorld& world) {
  return PixelBuffer<Pixel>{reinterpret_cast<std::byte*>(world.data), world.width, world.height,
                            int64_t{world.rowbytes}};
}

}  // namespace tesselon::pixel_services
