// From the parameter values and the geometry of one render to a render plan and, for
// MapTiles, to every per-render constant that the kernels read.
#include "engine/tile_geometry.h"

#include <cmath>
#include <cstdint>

#include "engine/fixed_point.h"

namespace tesselon {

// Cosine, sine and square root from the standard library, for builds without a host.
MathFunctions standardMathFunctions() {
  return {[](double v) { return std::cos(v); }, [](double v) { return std::sin(v); },
          [](double v) { return std::sqrt(v); }};
}

// Conversion factors between image pixels at render scale and layer units.
ScaleFactors computeScaleFactors(Ratio downsampleX, Ratio downsampleY, Ratio pixelAspect) {
  ScaleFactors sf;
  sf.inverseAspect = static_cast<double>(pixelAspect.den) / static_cast<double>(pixelAspect.num);
  // Image pixels per layer unit: a wide pixel covers more than one unit horizontally.
  const double bx = (static_cast<double>(downsampleX.num) * sf.inverseAspect) / static_cast<double>(downsampleX.den);
  const double by = static_cast<double>(downsampleY.num) / static_cast<double>(downsampleY.den);
  sf.pixelToLayerX = 1 / bx;
  sf.pixelToLayerY = 1 / by;
  sf.layerToFixedX = bx * 65536;
  sf.layerToFixedY = by * 65536;
  sf.meanPixelToLayer = (sf.pixelToLayerY + sf.pixelToLayerX) * 0.5;
  return sf;
}

namespace {

// Where the tile grid's centre and the sample positions move when the output image
// has its own origin (smart render).
struct OriginShift {
  double extentW, extentH;  // the extent whose diagonal sets the tile pitch, layer units
  double shiftX, shiftY;    // layer units
  int64_t fixedOffsetX, fixedOffsetY;
};

OriginShift originShiftOf(const TileRenderInputs& in, const ScaleFactors& sf, double layerW, double layerH) {
  if (!in.smartRender) return {layerW, layerH, 0.0, 0.0, 0, 0};
  // In 64 bits: the difference of two int32 origins need not fit in int32.
  const int64_t dx = int64_t{in.outputOriginX} - in.inputOriginX;
  const int64_t dy = int64_t{in.outputOriginY} - in.inputOriginY;
  return {in.layerWidth / sf.inverseAspect,
          static_cast<double>(in.layerHeight),
          static_cast<double>(dx) * sf.pixelToLayerX,
          static_cast<double>(dy) * sf.pixelToLayerY,
          dx * 65536,
          dy * 65536};
}

// Area-sampling radii: half the fade band plus half a pixel, at most 63 layer units.
void setSamplingRadii(SampleParams& block, double fadeWidthX, double fadeWidthY, const ScaleFactors& sf) {
  double rx = fadeWidthX * 0.5 + 0.5;
  double ry = fadeWidthY * 0.5 + 0.5;
  if (rx > 63) rx = 63;
  if (ry > 63) ry = 63;
  block.y_radius = saturatingTruncate(ry * sf.layerToFixedY);
  block.x_radius = saturatingTruncate(rx * sf.layerToFixedX);
  block.area = saturatingNarrow(((int64_t{block.x_radius} * block.y_radius) >> 16) * 4);
}

}  // namespace

TileRenderPlan planTileRender(const TileRenderInputs& in, const MathFunctions& maths) {
  const EffectValues& params = in.paramValues;
  const ScaleFactors sf = computeScaleFactors(in.downsampleX, in.downsampleY, in.pixelAspect);
  const double layerW = in.inputWidth * sf.pixelToLayerX;
  const double layerH = in.inputHeight * sf.pixelToLayerY;
  // 1.414, not the square root of 2: the fade band's width is defined with this factor.
  const double pixelDiagonal = sf.meanPixelToLayer * 1.414;
  const double scaleX = params.horizontalScalePct * 0.01;
  const double scaleY = params.verticalScalePct * 0.01;
  const double tileFraction = params.tileSizePct * 0.01;
  const OriginShift shift = originShiftOf(in, sf, layerW, layerH);
  const double centerX = layerW * 0.5 - shift.shiftX;
  const double centerY = layerH * 0.5 - shift.shiftY;

  TileRenderPlan plan;
  if (scaleX == 0.0 || scaleY == 0.0) {
    plan.mode = TileRenderMode::ClearOutput;
    return plan;
  }
  const double theta = params.rotationDeg * 0.017453292519943295;
  if (scaleX == 1.0 && scaleY == 1.0 && theta == 0.0) {
    plan.mode = TileRenderMode::CopyInput;
    plan.copyOffsetX = saturatingNarrow(int64_t{in.outputOriginX} - in.inputOriginX);
    plan.copyOffsetY = saturatingNarrow(int64_t{in.outputOriginY} - in.inputOriginY);
    return plan;
  }

  plan.mode = TileRenderMode::MapTiles;
  TileMapRecord& r = plan.record;
  r.centerX = centerX;
  r.centerY = centerY;
  r.scaleX = scaleX;
  r.scaleY = scaleY;
  r.tileSize = tileFraction * (maths.sqrt(shift.extentH * shift.extentH + shift.extentW * shift.extentW) * 0.5);
  if (r.tileSize < 2) r.tileSize = 2;  // keeps the kernels' divisions by tileSize away from zero
  r.halfTile = r.tileSize * 0.5;

  r.cutTiles = params.cutTiles;
  r.overlap = params.cutTiles;
  // Content shrunk below the tile cannot reach across an edge, so there is nothing to blend.
  if (r.cutTiles && maths.sqrt(scaleY * scaleY + scaleX * scaleX) < 1) r.overlap = false;

  // The fade band is pixelDiagonal wide on the output, so wider in source units at small scales.
  const double fadeWidthX = (1 / std::fabs(scaleX)) * pixelDiagonal;
  const double fadeWidthY = (1 / std::fabs(scaleY)) * pixelDiagonal;
  r.limitX = fadeWidthX + r.halfTile;
  r.limitY = fadeWidthY + r.halfTile;

  const double thetaPrime = theta + (-1.5707963267948966);
  r.m00 = maths.cos(theta) / scaleX;
  r.m10 = -(maths.sin(theta) / scaleY);
  r.m01 = maths.cos(thetaPrime) / scaleX;
  r.m11 = -(maths.sin(thetaPrime) / scaleY);

  if (r.overlap) {
    r.stepRight = {-r.m00 * r.tileSize, -r.m10 * r.tileSize};
    r.stepBottom = {-r.m01 * r.tileSize, -r.m11 * r.tileSize};
    r.stepLeft = {r.m00 * r.tileSize, r.m10 * r.tileSize};
    r.stepTop = {r.m01 * r.tileSize, r.m11 * r.tileSize};
  }

  r.pixelToLayerX = sf.pixelToLayerX;
  r.pixelToLayerY = sf.pixelToLayerY;
  r.layerToFixedX = sf.layerToFixedX;
  r.layerToFixedY = sf.layerToFixedY;
  r.fixedOffsetX = shift.fixedOffsetX;
  r.fixedOffsetY = shift.fixedOffsetY;

  if (in.highQuality) setSamplingRadii(r.sampleParams, fadeWidthX, fadeWidthY, sf);
  r.fadeRateX = 1 / fadeWidthX;
  r.fadeRateY = 1 / fadeWidthY;

  r.effectRef = in.effectRef;
  r.sampleFn = in.sampleFn;
  r.sampleParams.src = in.inputImage;
  plan.kernel = r.cutTiles ? TileKernel::Cut : TileKernel::Plain;
  return plan;
}

}  // namespace tesselon
