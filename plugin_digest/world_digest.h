#pragma once
// The digest of an image's pixels, row by row, the bytes past each row's pixels left out.
#include <cstdint>

#include "headless_host/driver/world.h"

namespace tesselon::digest {

uint64_t pixelDigest(const headless::World& world);

}  // namespace tesselon::digest
