// Which edge of its cell a pixel lies nearest to (the rule itself is inline, for the kernels).
#include "engine/cut_tile_rules.h"

namespace tesselon {

NeighbourSide neighbourSideOf(bool overlap, double lx, double ly) { return cut_rules::nearestSide(overlap, lx, ly); }

}  // namespace tesselon
