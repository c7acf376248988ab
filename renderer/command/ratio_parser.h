#pragma once
// Ratios typed as NUM/DEN: render scale ("1/2": half resolution) and pixel aspect
// ratio ("2/1": pixels twice as wide as high).
#include <string_view>

#include "engine/tile_geometry.h"
#include "renderer/image_io/expected.h"

namespace tesselon {

// "N/D" or "N" (= N/1), with N and D whole numbers from 1 to 2147483647. The ratio is
// kept as written, not reduced.
Expected<Ratio> parseRatio(std::string_view text);

// A ratio of at most 1/1: the host renders at full resolution or below.
Expected<Ratio> parseRenderScale(std::string_view text);

}  // namespace tesselon
