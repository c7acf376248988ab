// The antialiased edge of a cut tile: alpha falls linearly from halfTile to the clip limit.
#include <cmath>

#include "engine/tile_kernels.h"

namespace tesselon {

double edgeFadeFactor(const TileMapRecord& record, double u, double v) {
  double factor = 1;
  const double au = std::fabs(u);
  const double av = std::fabs(v);
  if (au > record.halfTile) factor = 1 - (au - record.halfTile) * record.fadeRateX;
  if (av > record.halfTile) factor = factor * (1 - (av - record.halfTile) * record.fadeRateY);
  return factor;
}

}  // namespace tesselon
