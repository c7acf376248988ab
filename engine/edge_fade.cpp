// The antialiased edge of a cut tile (the rule itself is inline, for the kernels).
#include "engine/cut_tile_rules.h"

namespace tesselon {

double edgeFadeFactor(const TileMapRecord& record, double u, double v) { return cut_rules::fadeFactor(record, u, v); }

}  // namespace tesselon
