#pragma once
// The per-pixel rules of the cut kernels, inline so that the kernels, which apply them on every
// pixel, need no calls: the nearest edge of a cell and the fade of a tile's edge. The public
// neighbourSideOf and edgeFadeFactor are these same functions.
#include <cmath>

#include "engine/tile_geometry.h"
#include "engine/tile_kernels.h"

namespace tesselon::cut_rules {

// Which edge of its cell a pixel lies nearest to: the cell is cut along its diagonals.
inline NeighbourSide nearestSide(bool overlap, double lx, double ly) {
  if (!overlap) return NeighbourSide::None;
  if (!(ly * ly + lx * lx > 0)) return NeighbourSide::None;  // the tile's centre (or a NaN)
  if (ly + lx > 0) return ly > lx ? NeighbourSide::Bottom : NeighbourSide::Right;
  return ly > lx ? NeighbourSide::Left : NeighbourSide::Top;
}

// The antialiased edge of a cut tile: alpha falls linearly from halfTile to the clip limit.
inline double fadeFactor(const TileMapRecord& record, double u, double v) {
  double factor = 1;
  const double au = std::fabs(u);
  const double av = std::fabs(v);
  if (au > record.halfTile) factor = 1 - (au - record.halfTile) * record.fadeRateX;
  if (av > record.halfTile) factor = factor * (1 - (av - record.halfTile) * record.fadeRateY);
  return factor;
}

}  // namespace tesselon::cut_rules
