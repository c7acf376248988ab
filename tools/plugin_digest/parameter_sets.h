#pragma once
// The effect settings the driver renders with. The angles are ones whose sine or cosine the C
// libraries of Linux and Windows round differently (0 among them: the plug-in also takes the
// cosine of -pi/2).
#include <array>

#include "harness/effect_values.h"

namespace tesselon::digest {

struct ParameterSet {
  const char* name;
  EffectValues values;
};

inline constexpr std::array<ParameterSet, 6> kParameterSets{{
    {"defaults", {100, 100, 10, 0, true}},
    {"rotated-cut", {60, 140, 20, 101.5, true}},
    {"rotated-uncut", {60, 140, 20, 101.5, false}},
    {"enlarged-cut", {250, 180, 15, -242.5, true}},
    {"negative-scale", {-75, 100, 25, 0, true}},
    {"negative-uncut", {100, -130, 12, 297, false}},
}};

}  // namespace tesselon::digest
