/*
 * Returns a fresh copy of the property list bytes compiled into the program, whatever library path
 * it is given.
 */
#include <cstring>

#include "tools/plugin_digest/pipl_source.h"
#include "plugin/property_list/pipl_bytes.h"

namespace tesselon::digest {

std::optional<std::vector<std::byte>> loadPiplBytes(const std::filesystem::path&) {
  std::vector<std::byte> bytes(pipl::kPiplBytes.size());
  std::memcpy(bytes.data(), pipl::kPiplBytes.data(), bytes.size());
  return bytes;
}

}  // namespace tesselon::digest
