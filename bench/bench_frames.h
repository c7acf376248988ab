#pragma once
// The frames and tile settings that every benchmark shares, so that the plug-in, OpenCV and
// the copy all work on the same pixels with the same mapping.
#include <cstdint>
#include <string>

#include "engine/tile_geometry.h"
#include "headless_host/state/pixel_format.h"
#include "headless_host/state/world.h"
#include "harness/effect_values.h"

namespace tesselon::bench {

struct FrameSize {
  int32_t width;
  int32_t height;
};
inline constexpr FrameSize kHd{1920, 1080};
inline constexpr FrameSize kUhd{3840, 2160};
// Measured at low quality on all threads only: one frame takes seconds on one thread.
inline constexpr FrameSize k8k{7680, 4320};

// The three kinds of per-pixel work: Cut Tiles off (one sample), Cut Tiles on with the scales
// below the overlap threshold (one sample, clip and fade) and with overlap (two samples, blend).
enum class TileWork { Plain, CutNoOverlap, CutOverlap };

EffectValues tileSettingOf(TileWork work);
const char* tileWorkName(TileWork work);   // in benchmark names: "plain", "cut", "cut+overlap"
const char* tileWorkTitle(TileWork work);  // in the table: "Plain", "Cut, overlap off", "Cut, overlap on"

std::string sizeName(FrameSize size);                       // "1920x1080"
const char* depthLabel(headless::PixelDepth depth);         // "8", "16", "float"

// An opaque frame of per-pixel noise: neighbouring pixels differ, so that any difference in the
// mapping or the weights shows in the output.
headless::World makeNoiseFrame(headless::PixelDepth depth, FrameSize size);
// One noise frame per depth and size, made on first use and shared by every benchmark.
headless::World& sharedNoiseFrame(headless::PixelDepth depth, FrameSize size);

// The engine's inputs for a smart render of the whole frame at full resolution.
TileRenderInputs renderInputsOf(TileWork work, const headless::World& input, bool highQuality);

}  // namespace tesselon::bench
