// Which edge of its cell a pixel lies nearest to: the cell is cut along its diagonals.
#include "engine/tile_kernels.h"

namespace tesselon {

NeighbourSide neighbourSideOf(bool overlap, double lx, double ly) {
  if (!overlap) return NeighbourSide::None;
  if (!(ly * ly + lx * lx > 0)) return NeighbourSide::None;  // the tile's centre (or a NaN)
  if (ly + lx > 0) return ly > lx ? NeighbourSide::Bottom : NeighbourSide::Right;
  return ly > lx ? NeighbourSide::Left : NeighbourSide::Top;
}

}  // namespace tesselon
