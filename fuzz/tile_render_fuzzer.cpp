// Plans a render from arbitrary parameter values, scale ratios, world sizes and origins, then
// runs the planned kernel at arbitrary pixel positions of every depth. The sanitizers turn
// any undefined conversion of a sample position into a crash, and each pixel is also rendered
// by the kernels' one-axis reference: any difference in the result or the pixel's bytes stops
// the run. At 8 bits a small whole frame of noise (every alpha, or blocks of one alpha) with the
// same values is also rendered by the frame renderer on the per-pixel path and on every fused
// path the processor has: any difference in the frame's bytes stops the run too.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "engine/tile_geometry.h"
#include "engine/tile_kernels.h"
#include "frame_renderer/frame_renderer.h"

namespace {

using namespace tesselon;

// Stands in for the host's sampler: writes a pixel of the render's depth, or fails.
int32_t fuzzSampler(void* effectRef, int32_t x, int32_t y, const SampleParams*, void* pixel) {
  const auto depth = *static_cast<const int*>(effectRef);
  const uint32_t mix = uint32_t(x) ^ (uint32_t(y) * 2654435761u);
  if (depth == 0) *static_cast<Pixel8*>(pixel) = {uint8_t(mix), uint8_t(mix >> 8), uint8_t(mix >> 16), 255};
  if (depth == 1) *static_cast<Pixel16*>(pixel) = {uint16_t(mix & 0x7fff), 0, uint16_t(mix >> 17), 32768};
  if (depth == 2) *static_cast<PixelFloat*>(pixel) = {float(mix & 0xff) / 255.0f, 0.5f, -0.25f, 1.0f};
  return (mix & 0xfff) == 7 ? 1 : 0;
}

// Mostly values a host sends (16.16 numbers within the declared range), sometimes any
// double at all, NaN and infinities included, as a faulty host might.
double paramValue(FuzzedDataProvider& data, double lowest, double highest) {
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: return data.ConsumeIntegralInRange<int32_t>(int32_t(lowest * 65536), int32_t(highest * 65536)) / 65536.0;
    case 1: return data.ConsumeIntegral<int32_t>() / 65536.0;
    case 2: return data.ConsumeFloatingPoint<double>();
    default: {
      const uint64_t bits = data.ConsumeIntegral<uint64_t>();
      double value;
      static_assert(sizeof value == sizeof bits);
      __builtin_memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

// A typical integer, or any int32 at all.
int32_t intValue(FuzzedDataProvider& data, int32_t lowest, int32_t highest) {
  return data.ConsumeBool() ? data.ConsumeIntegralInRange(lowest, highest) : data.ConsumeIntegral<int32_t>();
}

Ratio ratioFrom(FuzzedDataProvider& data) {
  if (data.ConsumeBool()) return {data.ConsumeIntegral<int32_t>(), data.ConsumeIntegral<uint32_t>()};
  return {data.ConsumeIntegralInRange(1, 16), data.ConsumeIntegralInRange(1u, 16u)};
}

// The frame renderer's paths on one frame of noise with the values of the plan.
void compareFramePaths(FuzzedDataProvider& data, const TileRenderInputs& in) {
  using frame_renderer::FramePath;
  const int32_t width = data.ConsumeIntegralInRange(1, 48);
  const int32_t height = data.ConsumeIntegralInRange(1, 24);
  uint64_t state = data.ConsumeIntegral<uint64_t>();
  // Every alpha, or one alpha in each block of a fuzzed size (one block: the whole frame), where
  // the samplers' taps share their alpha and the paths that cancel it are taken.
  const bool blocksOfOneAlpha = data.ConsumeBool();
  const int32_t blockSide = data.ConsumeIntegralInRange(1, 48);
  const uint32_t blockAlphas[] = {255, 255, 128, 1, 0};
  std::vector<uint32_t> input(std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < input.size(); ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    input[i] = uint32_t(state >> 32);
    if (blocksOfOneAlpha) {
      const uint32_t blockX = uint32_t(int32_t(i) % width / blockSide);
      const uint32_t blockY = uint32_t(int32_t(i) / width / blockSide);
      input[i] = (input[i] & 0x00ffffffu) | blockAlphas[(blockX * 7919u + blockY * 3u) % 5] << 24;
    }
  }
  FrameValues values;
  values.params = in.paramValues;
  values.highQuality = in.highQuality;
  values.pixelAspect = in.pixelAspect;
  FrameRenderer renderer(unsigned(width), unsigned(height), 1);
  renderer.useFramePath(FramePath::Scalar);
  std::vector<uint32_t> reference(input.size(), 0x5a3c96e1u);
  renderer.render(values, input.data(), reference.data());
  for (FramePath path : {FramePath::Sse2, FramePath::Avx2, FramePath::Avx512}) {
    if (!renderer.useFramePath(path)) continue;
    std::vector<uint32_t> fused(input.size(), 0xe1963c5au);
    renderer.render(values, input.data(), fused.data());
    if (fused != reference) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  int depth = data.ConsumeIntegralInRange(0, 2);
  TileRenderInputs in;
  in.paramValues = {paramValue(data, -2000, 2000), paramValue(data, -2000, 2000), paramValue(data, 0, 200),
                    paramValue(data, -32768, 32767), data.ConsumeBool()};
  in.downsampleX = ratioFrom(data);
  in.downsampleY = ratioFrom(data);
  in.pixelAspect = ratioFrom(data);
  in.inputWidth = intValue(data, 0, 8192);
  in.inputHeight = intValue(data, 0, 8192);
  in.inputOriginX = intValue(data, -4096, 4096);
  in.inputOriginY = intValue(data, -4096, 4096);
  in.outputOriginX = intValue(data, -4096, 4096);
  in.outputOriginY = intValue(data, -4096, 4096);
  in.layerWidth = intValue(data, 0, 8192);
  in.layerHeight = intValue(data, 0, 8192);
  in.smartRender = data.ConsumeBool();
  in.highQuality = data.ConsumeBool();
  in.effectRef = &depth;
  in.sampleFn = &fuzzSampler;

  TileRenderPlan plan = planTileRender(in, standardMathFunctions());
  if (plan.mode != TileRenderMode::MapTiles) return 0;
  if (depth == 0) compareFramePaths(data, in);
  while (data.remaining_bytes() >= 2) {
    const int32_t x = intValue(data, -16, 8192);
    const int32_t y = intValue(data, -16, 8192);
    // Both outputs start from the same bytes, as a kernel may leave a clipped pixel's colour.
    alignas(16) unsigned char fast[16], reference[16];
    for (int i = 0; i < 16; ++i) {
      fast[i] = reference[i] = static_cast<unsigned char>(uint32_t(x) + uint32_t(y) * 3u + uint32_t(i) * 17u);
    }
    int32_t fastResult = 0, referenceResult = 0;
    if (plan.kernel == TileKernel::Plain) {
      fastResult = plainTileKernel(&plan.record, x, y, nullptr, fast);
      referenceResult = scalarPlainTileKernel(&plan.record, x, y, nullptr, reference);
    } else if (depth == 0) {
      fastResult = cutTileKernel8(&plan.record, x, y, nullptr, reinterpret_cast<Pixel8*>(fast));
      referenceResult = scalarCutTileKernel8(&plan.record, x, y, nullptr, reinterpret_cast<Pixel8*>(reference));
    } else if (depth == 1) {
      fastResult = cutTileKernel16(&plan.record, x, y, nullptr, reinterpret_cast<Pixel16*>(fast));
      referenceResult = scalarCutTileKernel16(&plan.record, x, y, nullptr, reinterpret_cast<Pixel16*>(reference));
    } else {
      fastResult = cutTileKernelFloat(&plan.record, x, y, nullptr, reinterpret_cast<PixelFloat*>(fast));
      referenceResult =
          scalarCutTileKernelFloat(&plan.record, x, y, nullptr, reinterpret_cast<PixelFloat*>(reference));
    }
    if (fastResult != referenceResult || std::memcmp(fast, reference, sizeof fast) != 0) std::abort();
  }
  return 0;
}
