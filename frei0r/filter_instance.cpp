#include "frei0r/filter_instance.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/tile_geometry.h"
#include "engine/tile_kernels.h"
#include "frei0r/rgba_pixels.h"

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
  const std::size_t count = static_cast<std::size_t>(checkedSide(width)) * static_cast<std::size_t>(checkedSide(height));
  if (count > kMaxPixels) throw std::invalid_argument("frame size out of range");
  return count;
}

// The plug-in's inputs for an 8-bit smart render of the whole frame at full resolution: input
// and output share the frame's size and origin, and the layer is the frame.
TileRenderInputs wholeFrameInputs(const FrameSettings& frame, int32_t width, int32_t height) {
  TileRenderInputs inputs;
  inputs.paramValues = frame.params;
  inputs.downsampleX = Ratio{1, 1};
  inputs.downsampleY = Ratio{1, 1};
  inputs.pixelAspect = frame.pixelAspect;
  inputs.inputWidth = width;
  inputs.inputHeight = height;
  inputs.layerWidth = width;
  inputs.layerHeight = height;
  inputs.smartRender = true;
  inputs.highQuality = frame.highQuality;
  return inputs;
}

}  // namespace

FilterInstance::FilterInstance(unsigned width, unsigned height)
    : width_(checkedSide(width)),
      height_(checkedSide(height)),
      pixelCount_(checkedPixelCount(width, height)),
      hostInput_(pixelCount_) {}

void FilterInstance::render(const uint32_t* in, uint32_t* out) noexcept {
  const TileRenderPlan plan = planTileRender(wholeFrameInputs(frameSettingsOf(settings_), width_, height_),
                                             standardMathFunctions());
  switch (plan.mode) {
    case TileRenderMode::ClearOutput:
      std::memset(out, 0, pixelCount_ * sizeof *out);
      return;
    case TileRenderMode::CopyInput:  // both origins are 0, so the copy has no offset
      if (in != out) std::memcpy(out, in, pixelCount_ * sizeof *out);
      return;
    case TileRenderMode::MapTiles:
      // TODO: the shared pixel services
      rgbaToHostPixels(in, hostInput_.data(), pixelCount_);
      hostPixelsToRgba(hostInput_.data(), out, pixelCount_);
      return;
  }
}

}  // namespace tesselon::frei0r
