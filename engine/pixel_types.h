#pragma once
// Pixels and the sampling block, laid out exactly as the host lays out its own
// (alpha, red, green, blue; the sampling block at its full size), so that the host
// layer can hand their addresses to the host's sampler and iterator unchanged.
#include <cstddef>
#include <cstdint>

namespace tesselon {

struct Pixel8 {
  uint8_t alpha, red, green, blue;  // full = 255
  bool operator==(const Pixel8&) const = default;
};
struct Pixel16 {
  uint16_t alpha, red, green, blue;  // full = 32768
  bool operator==(const Pixel16&) const = default;
};
struct PixelFloat {
  float alpha, red, green, blue;  // full = 1.0
  bool operator==(const PixelFloat&) const = default;
};

inline constexpr uint32_t kFull8 = 255;
inline constexpr uint32_t kFull16 = 32768;

// The host's sampling parameter block. The engine sets only the leading members;
// the rest of the host's block is carried as zeros so that the record has its size.
struct SampleParams {
  int32_t x_radius = 0;  // 16.16 input pixels
  int32_t y_radius = 0;  // 16.16 input pixels
  int32_t area = 0;      // 16.16
  const void* src = nullptr;  // the input image
  std::byte unsetByEngine[80] = {};
};

static_assert(sizeof(Pixel8) == 4 && sizeof(Pixel16) == 8 && sizeof(PixelFloat) == 16);
// The block is handed to the host only on x64, the host's target; elsewhere (the WebAssembly
// build) its pointer is narrower and only the engine's own sampler reads it.
#if defined(__x86_64__) || defined(_M_X64)
static_assert(sizeof(SampleParams) == 104 && alignof(SampleParams) == 8);
static_assert(offsetof(SampleParams, area) == 8 && offsetof(SampleParams, src) == 16);
#endif

// The area sampler: effect reference, x and y as 16.16 input-pixel positions, the block,
// and the output pixel of the render's depth, which it overwrites. Returns 0 or an error number.
using SampleFn = int32_t (*)(void* effectRef, int32_t x, int32_t y, const SampleParams* block, void* pixel);

// The shape of the host's pixel-iteration callback: refcon, x, y, input pixel, output pixel.
// The plain kernel serves every depth, so its pixels are untyped.
using PlainKernelFn = int32_t (*)(void* refcon, int32_t x, int32_t y, void* in, void* out);

}  // namespace tesselon
