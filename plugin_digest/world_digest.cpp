/*
 * Runs the pixel bytes of the rows, from row 0 on, through one FNV-1a state. The length hashed per
 * row comes from the width and pixel size.
 */
#include "plugin_digest/world_digest.h"

#include <span>

#include "plugin_digest/fnv1a.h"

namespace tesselon::digest {

uint64_t pixelDigest(const headless::World& world) {
  Fnv1a64 digest;
  const std::size_t rowLength = static_cast<std::size_t>(world.width()) * headless::bytesPerPixel(world.depth());
  for (int32_t y = 0; y < world.height(); ++y) digest.add(std::span<const std::byte>(world.row(y), rowLength));
  return digest.value();
}

}  // namespace tesselon::digest
