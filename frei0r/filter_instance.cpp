/*
 * Gives the renderer its size and hardwareThreads() once; each frame converts the values as they
 * then stand.
 */
#include "frei0r/filter_instance.h"

namespace tesselon::frei0r {

FilterInstance::FilterInstance(unsigned width, unsigned height) : renderer_(width, height, hardwareThreads()) {}

void FilterInstance::render(const uint32_t* in, uint32_t* out) noexcept {
  renderer_.render(frameValuesOf(values_), in, out);
}

}  // namespace tesselon::frei0r
