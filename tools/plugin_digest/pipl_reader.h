#pragma once
// Reads a plug-in property list as the host does: the entry point name for 64-bit Windows.
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tesselon::digest {

struct PiplSummary {
  int properties = 0;      // the count in the header
  std::string entryName;   // data of the "8664" property up to its terminating zero
};

// Nothing when the bytes are not a well-formed list (short, records running past the end) or
// carry no "8664" property with a terminated name.
std::optional<PiplSummary> readPipl(std::span<const std::byte> bytes);

}  // namespace tesselon::digest
