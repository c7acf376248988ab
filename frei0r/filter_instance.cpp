#include "frei0r/filter_instance.h"

#include <limits>
#include <stdexcept>
#include <thread>

#include "engine/portable_trig.h"
#include "engine/tile_geometry.h"
#include "engine/tile_kernels.h"
#include "frei0r/rgba_pixels.h"
#include "pixel_services/fill_copy.h"
#include "pixel_services/pixel_iteration.h"
#include "pixel_services/sampling.h"
#include "plugin/engine_bridge.h"
#include "plugin/render_inputs.h"

namespace tesselon::frei0r {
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

// The area sampler of the plug-in's 8-bit renders, on the pixel buffer the block carries.
int32_t sampleArea8(void* /*effectRef*/, int32_t x, int32_t y, const SampleParams* block, void* pixel) {
  const auto& source = *static_cast<const pixel_services::PixelBuffer<PF_Pixel>*>(block->src);
  pixel_services::sampleArea(source, x, y, block->x_radius, block->y_radius, static_cast<PF_Pixel*>(pixel));
  return 0;
}

int hardwareThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

}  // namespace

FilterInstance::FilterInstance(unsigned width, unsigned height)
    : width_(checkedSide(width)),
      height_(checkedSide(height)),
      pixelCount_(checkedPixelCount(width, height)),
      hostInput_(pixelCount_),
      hostInputBuffer_{reinterpret_cast<std::byte*>(hostInput_.data()), width_, height_, int64_t{width_} * 4},
      workers_(hardwareThreads()) {
  inData_.downsample_x = PF_RationalScale{1, 1};
  inData_.downsample_y = PF_RationalScale{1, 1};
  inData_.width = width_;
  inData_.height = height_;
  inputWorld_.data = reinterpret_cast<PF_PixelPtr>(hostInput_.data());
  inputWorld_.width = width_;
  inputWorld_.height = height_;
  inputWorld_.rowbytes = width_ * 4;
}

pixel_services::PixelBuffer<PF_Pixel> FilterInstance::frameBuffer(uint32_t* frame) const {
  return {reinterpret_cast<std::byte*>(frame), width_, height_, int64_t{width_} * 4};
}

void FilterInstance::render(const uint32_t* in, uint32_t* out) noexcept {
  const FrameSettings frame = frameSettingsOf(settings_);
  inData_.pixel_aspect_ratio = PF_RationalScale{frame.pixelAspect.num, frame.pixelAspect.den};
  // Input and output worlds share the frame's size and origin 0, so one record serves as both.
  TileRenderInputs inputs = renderInputsOf(inData_, inputWorld_, inputWorld_, frame.params, true, frame.highQuality);
  inputs.inputImage = &hostInputBuffer_;
  inputs.sampleFn = &sampleArea8;
  TileRenderPlan plan = planTileRender(inputs, portableMathFunctions());

  const pixel_services::PixelBuffer<PF_Pixel> output = frameBuffer(out);
  switch (plan.mode) {
    case TileRenderMode::ClearOutput:
      pixel_services::fill(output, nullptr, PF_Pixel{0, 0, 0, 0});
      return;
    case TileRenderMode::CopyInput:
      // Both origins are 0, so the copy has no offset; and it moves whole pixels, so it can copy
      // the frames' RGBA bytes as they are.
      if (in != out) pixel_services::copy(frameBuffer(const_cast<uint32_t*>(in)), output, nullptr, nullptr);
      return;
    case TileRenderMode::MapTiles:
      break;
  }
  // The input in the host's pixel order for the sampler, and the output cleared to transparent
  // black, as a host's new output world is: the cut kernel leaves the colour of the pixels it
  // makes transparent as it finds it, so a frame must not show what the buffer held before.
  // Each band reads its rows of the input before it clears them, so in and out may be one frame.
  const std::size_t width = static_cast<std::size_t>(width_);
  workers_.run(0, height_, [&](int32_t first, int32_t end) {
    rgbaToHostPixels(in + first * width, hostInput_.data() + first * width, (end - first) * width);
    const PF_LRect rows{0, first, width_, end};
    pixel_services::fill(output, &rows, PF_Pixel{0, 0, 0, 0});
  });
  // The kernel writes host pixels straight into the output frame, which is then turned to RGBA
  // in place. Its only errors would be the sampler's, and this sampler has none.
  const auto kernel = plan.kernel == TileKernel::Cut ? toHostPixelFn(&cutTileKernel8)
                                                     : toHostPixelFn<PF_IteratePixel8Func>(&plainTileKernel);
  pixel_services::iteratePixels<PF_Pixel>(workers_, workers_.threads(), nullptr, output, nullptr, &plan.record, kernel);
  workers_.run(0, height_, [&](int32_t first, int32_t end) {
    hostPixelsToRgba(reinterpret_cast<const PF_Pixel*>(out + first * width), out + first * width,
                     (end - first) * width);
  });
}

}  // namespace tesselon::frei0r
