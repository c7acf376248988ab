#pragma once
// The effect settings the driver renders with, in the effect's own units: the two scales and
// Tile Size in per cent, Rotation in degrees, Cut Tiles on or off.
#include <array>

namespace tesselon::digest {

struct ParameterSet {
  const char* name;
  double horizontalScale;
  double verticalScale;
  double tileSize;
  double rotation;
  bool cutTiles;
};

inline constexpr std::array<ParameterSet, 6> kParameterSets{{
    {"defaults", 100, 100, 10, 0, true},
    {"rotated-cut", 60, 140, 20, 30, true},
    {"rotated-uncut", 60, 140, 20, 30, false},
    {"enlarged-cut", 250, 180, 15, -125.5, true},
    {"negative-scale", -75, 100, 25, -20, true},
    {"negative-uncut", 100, -130, 12, 405, false},
}};

}  // namespace tesselon::digest
