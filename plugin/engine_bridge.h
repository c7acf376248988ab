#pragma once
// Where the engine's types meet the host's. The engine is host-free, so it declares its own
// pixels, sampling block, sampler and kernels; this header proves that they have the host's
// layouts and holds the only conversions between the engine's function types and the host's.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/pixel_types.h"
#include "engine/tile_kernels.h"
#include "host_interface/ae_effect.h"

namespace tesselon {

#define TESSELON_SAME_LAYOUT(Engine, Host)                                             \
  static_assert(sizeof(Engine) == sizeof(Host) && alignof(Engine) == alignof(Host), \
                #Engine " must have the size and alignment of " #Host)
#define TESSELON_SAME_OFFSET(Engine, Host, engineMember, hostMember)                     \
  static_assert(offsetof(Engine, engineMember) == offsetof(Host, hostMember) &&         \
                    sizeof(Engine::engineMember) == sizeof(Host::hostMember),            \
                #Engine "::" #engineMember " must lie where " #Host "::" #hostMember " lies")

TESSELON_SAME_LAYOUT(Pixel8, PF_Pixel);
TESSELON_SAME_OFFSET(Pixel8, PF_Pixel, alpha, alpha);
TESSELON_SAME_OFFSET(Pixel8, PF_Pixel, red, red);
TESSELON_SAME_OFFSET(Pixel8, PF_Pixel, green, green);
TESSELON_SAME_OFFSET(Pixel8, PF_Pixel, blue, blue);

TESSELON_SAME_LAYOUT(Pixel16, PF_Pixel16);
TESSELON_SAME_OFFSET(Pixel16, PF_Pixel16, alpha, alpha);
TESSELON_SAME_OFFSET(Pixel16, PF_Pixel16, red, red);
TESSELON_SAME_OFFSET(Pixel16, PF_Pixel16, green, green);
TESSELON_SAME_OFFSET(Pixel16, PF_Pixel16, blue, blue);

TESSELON_SAME_LAYOUT(PixelFloat, PF_PixelFloat);
TESSELON_SAME_OFFSET(PixelFloat, PF_PixelFloat, alpha, alpha);
TESSELON_SAME_OFFSET(PixelFloat, PF_PixelFloat, red, red);
TESSELON_SAME_OFFSET(PixelFloat, PF_PixelFloat, green, green);
TESSELON_SAME_OFFSET(PixelFloat, PF_PixelFloat, blue, blue);

// The engine sets the leading members; the rest of its block is zeros at the host's size.
TESSELON_SAME_LAYOUT(SampleParams, PF_SampPB);
TESSELON_SAME_OFFSET(SampleParams, PF_SampPB, x_radius, x_radius);
TESSELON_SAME_OFFSET(SampleParams, PF_SampPB, y_radius, y_radius);
TESSELON_SAME_OFFSET(SampleParams, PF_SampPB, area, area);
TESSELON_SAME_OFFSET(SampleParams, PF_SampPB, src, src);
static_assert(offsetof(SampleParams, unsetByEngine) == offsetof(PF_SampPB, samp_behave) &&
              sizeof(SampleParams::unsetByEngine) == sizeof(PF_SampPB) - offsetof(PF_SampPB, samp_behave));

#undef TESSELON_SAME_OFFSET
#undef TESSELON_SAME_LAYOUT

// Why these conversions are sound: the two function types of each pair differ only in
// the pointee types of pointer arguments (PF_Pixel* against void* or Pixel8*,
// const PF_SampPB* against const SampleParams*, PF_ProgPtr against void*); every other
// argument and the result are int32 on both sides (A_long, PF_Fixed and PF_Err are int32_t).
// On both targets' C calling conventions (System V x86-64 and Microsoft x64) every pointer
// is passed alike, so a call through the converted pointer passes exactly the same bits to
// the same registers; and the pointees agree in layout, as asserted above.

static_assert(std::is_same_v<A_long, int32_t> && std::is_same_v<PF_Fixed, int32_t> &&
              std::is_same_v<PF_Err, int32_t>);
static_assert(std::is_same_v<decltype(&plainTileKernel), PlainKernelFn>);

// The host's area samplers as the engine's sampler.
inline SampleFn toSampleFn(PF_SamplePixel8Func sampler) { return reinterpret_cast<SampleFn>(sampler); }
inline SampleFn toSampleFn(PF_SamplePixel16Func sampler) { return reinterpret_cast<SampleFn>(sampler); }
inline SampleFn toSampleFn(PF_SamplePixelFloatFunc sampler) { return reinterpret_cast<SampleFn>(sampler); }

// The engine's kernels as the host's pixel functions.
using CutKernel8Fn = decltype(&cutTileKernel8);
using CutKernel16Fn = decltype(&cutTileKernel16);
using CutKernelFloatFn = decltype(&cutTileKernelFloat);

template <class HostPixelFn>
HostPixelFn toHostPixelFn(PlainKernelFn kernel) {
  return reinterpret_cast<HostPixelFn>(kernel);
}
inline PF_IteratePixel8Func toHostPixelFn(CutKernel8Fn kernel) {
  return reinterpret_cast<PF_IteratePixel8Func>(kernel);
}
inline PF_IteratePixel16Func toHostPixelFn(CutKernel16Fn kernel) {
  return reinterpret_cast<PF_IteratePixel16Func>(kernel);
}
inline PF_IteratePixelFloatFunc toHostPixelFn(CutKernelFloatFn kernel) {
  return reinterpret_cast<PF_IteratePixelFloatFunc>(kernel);
}

}  // namespace tesselon
