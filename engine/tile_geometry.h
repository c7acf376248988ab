#pragma once
// From the effect's values and the geometry of one render to a render plan:
// clear, copy, or map tiles with a complete per-render TileMapRecord.
#include <cstdint>

#include "engine/effect_parameters.h"
#include "engine/pixel_types.h"

namespace tesselon {

struct Ratio {
  int32_t num = 1;
  uint32_t den = 1;
};

// Conversion factors between image pixels (at render scale) and layer units.
struct ScaleFactors {
  double meanPixelToLayer;
  double inverseAspect;
  double pixelToLayerX;
  double pixelToLayerY;
  double layerToFixedX;
  double layerToFixedY;
};

// The geometry of one render in plain numbers: downsampling, pixel aspect, the input's size,
// both images' origins and the layer's size.
struct RenderGeometry {
  Ratio downsampleX;
  Ratio downsampleY;
  Ratio pixelAspect;
  int32_t inputWidth = 0, inputHeight = 0;
  int32_t inputOriginX = 0, inputOriginY = 0;
  int32_t outputOriginX = 0, outputOriginY = 0;
  int32_t layerWidth = 0, layerHeight = 0;  // read only on the smart-render path
};

// A render's geometry with the effect's values and what the render is asked for.
struct TileRenderInputs : RenderGeometry {
  EffectValues paramValues;
  bool smartRender = false;
  bool highQuality = false;
  void* effectRef = nullptr;
  const void* inputImage = nullptr;
  SampleFn sampleFn = nullptr;
};

// Source-offset change from the pixel's own tile to a neighbour's.
struct StepPair {
  double du = 0.0;
  double dv = 0.0;
};

// Every per-render constant the kernels read; built once, then only read.
struct TileMapRecord {
  double centerX = 0.0;
  double centerY = 0.0;
  double scaleX = 0.0;
  double scaleY = 0.0;
  double tileSize = 0.0;
  double halfTile = 0.0;
  double limitX = 0.0;
  double limitY = 0.0;
  double fadeRateX = 0.0;
  double fadeRateY = 0.0;
  // The matrix by columns, so that each column loads as one (u, v) pair.
  double m00 = 0.0;
  double m10 = 0.0;
  double m01 = 0.0;
  double m11 = 0.0;
  StepPair stepRight;
  StepPair stepBottom;
  StepPair stepLeft;
  StepPair stepTop;
  bool cutTiles = false;
  bool overlap = false;
  double pixelToLayerX = 0.0;
  double pixelToLayerY = 0.0;
  double layerToFixedX = 0.0;
  double layerToFixedY = 0.0;
  // (outputOrigin - inputOrigin) x 65536: a whole-pixel shift in 16.16, held exactly (it may
  // exceed int32 for far-apart origins); each sample position is saturated only after adding it.
  int64_t fixedOffsetX = 0;
  int64_t fixedOffsetY = 0;
  void* effectRef = nullptr;
  SampleParams sampleParams;
  SampleFn sampleFn = nullptr;
};

enum class TileRenderMode { ClearOutput, CopyInput, MapTiles };
enum class TileKernel { Plain, Cut };

struct TileRenderPlan {
  TileRenderMode mode = TileRenderMode::ClearOutput;
  int32_t copyOffsetX = 0;
  int32_t copyOffsetY = 0;
  TileMapRecord record;
  TileKernel kernel = TileKernel::Plain;
};

// Cosine, sine and square root come from the caller (the host's maths callbacks in
// the plug-in), so that every platform plans with the same bits.
struct MathFunctions {
  double (*cos)(double);
  double (*sin)(double);
  double (*sqrt)(double);
};

// The standard library's cosine, sine and square root, for callers without a host.
MathFunctions standardMathFunctions();

ScaleFactors computeScaleFactors(Ratio downsampleX, Ratio downsampleY, Ratio pixelAspect);
TileRenderPlan planTileRender(const TileRenderInputs& inputs, const MathFunctions& maths);

}  // namespace tesselon
