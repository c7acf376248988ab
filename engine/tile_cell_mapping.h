#pragma once
// From an output pixel to its tile cell, its offset from the cell's centre, and the source
// offset that this shows through the tile's matrix, one axis at a time in doubles: the scalar
// form of tile_arithmetic.h's steps. Shared by the plain and cut kernels, which must compute
// these with the same operations in the same order to sample the same bits.
#include <cmath>
#include <cstdint>

#include "engine/fixed_point.h"
#include "engine/tile_arithmetic.h"
#include "engine/tile_geometry.h"

namespace tesselon {

// The index is kept in double so that any position has one.
using AxisCell = AxisCellOf<double>;

// Floor division as truncation plus a correction of one when the remainder is negative.
inline AxisCell cellAlongAxis(double position, double tileSize, double halfTile) {
  // A zero index is +0.0 (never the -0.0 that truncating -0.5 gives), as a round trip through
  // an integer would make it.
  return axisCellFromTruncatedQuotient<ScalarLane>(position, truncateToUnsignedZero(position / tileSize), tileSize,
                                                   halfTile);
}

struct TileCell {
  double lx, ly;  // local offset from the tile's centre, layer units
  double cx, cy;  // the tile's centre, layer units
};

inline TileCell tileCellOf(const TileMapRecord& record, int32_t x, int32_t y) {
  const AxisCell column = cellAlongAxis(
      cellAxisPositionOf(double(x), record.pixelToLayerX, record.centerX, record.halfTile), record.tileSize,
      record.halfTile);
  const AxisCell row = cellAlongAxis(
      cellAxisPositionOf(double(y), record.pixelToLayerY, record.centerY, record.halfTile), record.tileSize,
      record.halfTile);
  return {column.local, row.local, cellCentreOf(column.index, record.tileSize, record.centerX),
          cellCentreOf(row.index, record.tileSize, record.centerY)};
}

struct SourceOffset {
  double u, v;
};

inline SourceOffset sourceOffsetOf(const TileMapRecord& record, const TileCell& cell) {
  return {sourceOffsetOfTerms(offsetTermOf(cell.ly, record.m01), offsetTermOf(cell.lx, record.m00)),
          sourceOffsetOfTerms(offsetTermOf(cell.ly, record.m11), offsetTermOf(cell.lx, record.m10))};
}

inline int32_t fixedSampleX(const TileMapRecord& record, double u, double centreX) {
  return fixedPositionOfScaled(scaledSamplePositionOf(u, centreX, record.layerToFixedX), record.fixedOffsetX);
}
inline int32_t fixedSampleY(const TileMapRecord& record, double v, double centreY) {
  return fixedPositionOfScaled(scaledSamplePositionOf(v, centreY, record.layerToFixedY), record.fixedOffsetY);
}

}  // namespace tesselon
