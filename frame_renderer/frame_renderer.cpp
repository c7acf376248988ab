#include "frame_renderer/frame_renderer.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#include "engine/portable_trig.h"
#include "engine/render_geometry.h"
#include "engine/tile_kernels.h"
#include "frame_renderer/rgba_pixels.h"
#include "host_pixel_services/pixel_buffer.h"
#include "host_pixel_services/sampling.h"

namespace tesselon {
namespace {

// A row of pixels must fit the int32 byte count of an image row, and the frame's pixels an
// int32 count, which is 8 GiB of them.
constexpr unsigned kMaxSide = static_cast<unsigned>(std::numeric_limits<int32_t>::max() / 4);
constexpr std::size_t kMaxPixels = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());

int32_t checkedSide(unsigned side) {
  if (side == 0 || side > kMaxSide) throw std::invalid_argument("frame size out of range");
  return static_cast<int32_t>(side);
}

std::size_t checkedPixelCount(unsigned width, unsigned height) {
  const std::size_t count =
      static_cast<std::size_t>(checkedSide(width)) * static_cast<std::size_t>(checkedSide(height));
  if (count > kMaxPixels) throw std::invalid_argument("frame size out of range");
  return count;
}

// The sampler's pixels: the engine's 8-bit pixels have the layout of the pixel services' 8-bit
// pixels, both being the host's.
using SampledPixel = PF_Pixel;
static_assert(sizeof(SampledPixel) == sizeof(Pixel8) && alignof(SampledPixel) == alignof(Pixel8));
using InputBuffer = pixel_services::PixelBuffer<SampledPixel>;

// The area sampler of the plug-in's 8-bit renders, on the pixel buffer the block carries.
int32_t sampleArea8(void* /*effectRef*/, int32_t x, int32_t y, const SampleParams* block, void* pixel) {
  const auto& source = *static_cast<const InputBuffer*>(block->src);
  pixel_services::sampleArea(source, x, y, block->x_radius, block->y_radius, static_cast<SampledPixel*>(pixel));
  return 0;
}

// The kernel of the plan on every pixel of rows [first, end) of out, in the engine's pixel
// order. The kernels never read their input pixel, and this sampler has no errors to return.
void mapRows(const TileRenderPlan& plan, Pixel8* out, int32_t width, int32_t first, int32_t end) {
  void* record = const_cast<TileMapRecord*>(&plan.record);
  Pixel8 unread{};
  for (int32_t y = first; y < end; ++y) {
    Pixel8* row = out + std::size_t(y) * std::size_t(width);
    if (plan.kernel == TileKernel::Cut) {
      for (int32_t x = 0; x < width; ++x) cutTileKernel8(record, x, y, &unread, row + x);
    } else {
      for (int32_t x = 0; x < width; ++x) plainTileKernel(record, x, y, &unread, row + x);
    }
  }
}

}  // namespace

int hardwareThreads() {
#if defined(__linux__)
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

FrameRenderer::FrameRenderer(unsigned width, unsigned height, int threads)
    : width_(checkedSide(width)),
      height_(checkedSide(height)),
      input_(checkedPixelCount(width, height) + frame_renderer::kInputPadding),
      workers_(std::max(threads, 1)),
      framePath_(frame_renderer::framePathFromEnvironment()),
      columns_(width_) {}

bool FrameRenderer::useFramePath(frame_renderer::FramePath path) {
  if (!frame_renderer::framePathSupported(path)) return false;
  framePath_ = path;
  return true;
}

void FrameRenderer::render(const FrameValues& values, const uint32_t* in, uint32_t* out) noexcept {
  const InputBuffer inputBuffer{reinterpret_cast<std::byte*>(input_.data()), width_, height_, int64_t{width_} * 4};
  TileRenderInputs inputs =
      tileRenderInputsOf(wholeFrameGeometry(width_, height_, values.pixelAspect), values.params, true,
                         values.highQuality);
  inputs.inputImage = &inputBuffer;
  inputs.sampleFn = &sampleArea8;
  const TileRenderPlan plan = planTileRender(inputs, portableMathFunctions());

  const std::size_t width = static_cast<std::size_t>(width_);
  const std::size_t frameBytes = std::size_t(width_) * std::size_t(height_) * sizeof(uint32_t);
  switch (plan.mode) {
    case TileRenderMode::ClearOutput:
      std::memset(out, 0, frameBytes);
      return;
    case TileRenderMode::CopyInput:
      // Both origins are 0, so the copy has no offset; and it moves whole pixels, so it can copy
      // the frames' RGBA bytes as they are.
      if (in != out) std::memmove(out, in, frameBytes);
      return;
    case TileRenderMode::MapTiles:
      break;
  }
  if (framePath_ != frame_renderer::FramePath::Scalar && frame_renderer::fusedRowsTake(plan.record)) {
    // The input in the engine's pixel order, all of it before any output row is written (in and
    // out may be one frame); then the fused rows write every output pixel, in RGBA.
    columns_.compute(plan.record);
    workers_.run(0, height_, [&](int32_t first, int32_t end) {
      rgbaToHostPixels(in + first * width, input_.data() + first * width, (end - first) * width);
    });
    const frame_renderer::FusedFrame frame{&plan.record, plan.kernel, input_.data(), out, width_, height_, &columns_};
    workers_.run(0, height_, [&](int32_t first, int32_t end) { renderFusedRows(framePath_, frame, first, end); });
    return;
  }
  // The input in the engine's pixel order for the sampler, and the output cleared to
  // transparent black, as a host's new output world is: the cut kernel leaves the colour of the
  // pixels it makes transparent as it finds it, so a frame must not show what the buffer held
  // before. Each band reads its rows of the input before it clears them, so in and out may be
  // one frame.
  workers_.run(0, height_, [&](int32_t first, int32_t end) {
    rgbaToHostPixels(in + first * width, input_.data() + first * width, (end - first) * width);
    std::memset(out + first * width, 0, (end - first) * width * sizeof(uint32_t));
  });
  // The kernel writes engine pixels straight into the output frame, and each band turns its
  // rows to RGBA in place once they are done; the sampler reads only the input copy.
  Pixel8* const outPixels = reinterpret_cast<Pixel8*>(out);
  workers_.run(0, height_, [&](int32_t first, int32_t end) {
    mapRows(plan, outPixels, width_, first, end);
    hostPixelsToRgba(outPixels + first * width, out + first * width, (end - first) * width);
  });
}

}  // namespace tesselon
