#pragma once
// From an output pixel to its tile cell, its offset from the cell's centre, and the source
// offset that this shows through the tile's matrix. Shared by the plain and cut kernels, which
// must compute these with the same operations in the same order to sample the same bits.
#include <cmath>
#include <cstdint>

#include "engine/fixed_point.h"
#include "engine/tile_geometry.h"

namespace tesselon {

struct AxisCell {
  double index;  // floor(position / tileSize); kept in double so that any position has one
  double local;  // offset from the cell's centre, in [-halfTile, halfTile)
};

// Floor division as truncation plus a correction of one when the remainder is negative.
inline AxisCell cellAlongAxis(double position, double tileSize, double halfTile) {
  // A zero index is +0.0 (never the -0.0 that truncating -0.5 gives), as a round trip through
  // an integer would make it.
  double index = truncateToUnsignedZero(position / tileSize);
  double remainder = position - index * tileSize;
  if (remainder < 0) {
    remainder = remainder + tileSize;
    index = index - 1;
  }
  return {index, remainder - halfTile};
}

struct TileCell {
  double lx, ly;  // local offset from the tile's centre, layer units
  double cx, cy;  // the tile's centre, layer units
};

inline TileCell tileCellOf(const TileMapRecord& record, int32_t x, int32_t y) {
  const AxisCell column =
      cellAlongAxis(x * record.pixelToLayerX - record.centerX + record.halfTile, record.tileSize, record.halfTile);
  const AxisCell row =
      cellAlongAxis(y * record.pixelToLayerY - record.centerY + record.halfTile, record.tileSize, record.halfTile);
  return {column.local, row.local, column.index * record.tileSize + record.centerX,
          row.index * record.tileSize + record.centerY};
}

struct SourceOffset {
  double u, v;
};

// The y products come first in each sum; the order fixes the rounding.
inline SourceOffset sourceOffsetOf(const TileMapRecord& record, const TileCell& cell) {
  return {cell.ly * record.m01 + cell.lx * record.m00, cell.ly * record.m11 + cell.lx * record.m10};
}

inline int32_t fixedSampleX(const TileMapRecord& record, double u, double centreX) {
  return fixedSamplePosition(u + centreX, record.layerToFixedX, record.fixedOffsetX);
}
inline int32_t fixedSampleY(const TileMapRecord& record, double v, double centreY) {
  return fixedSamplePosition(v + centreY, record.layerToFixedY, record.fixedOffsetY);
}

}  // namespace tesselon
