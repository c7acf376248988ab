// Cosine, sine and square root from the standard library, for builds without a host.
#include <cmath>

#include "engine/tile_geometry.h"

namespace tesselon {

MathFunctions standardMathFunctions() {
  return {[](double v) { return std::cos(v); }, [](double v) { return std::sin(v); },
          [](double v) { return std::sqrt(v); }};
}

}  // namespace tesselon
