// Conversion factors between image pixels at render scale and layer units.
#include "engine/tile_geometry.h"

namespace tesselon {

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

}  // namespace tesselon
