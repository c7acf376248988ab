#pragma once
// Where the driver gets the property list of the plug-in it runs. On Windows: the "PIPL"
// resource 16000, language 1033, of the library file, read as data before any of its code is
// loaded, as the host does. A Linux library carries no such resource, so there the driver
// takes the bytes that the build composes for Tesselon.aex; the line it prints then shows
// whether the Windows resource equals them.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace tesselon::digest {

// Nothing when the library has no such resource (Windows) or cannot be read.
std::optional<std::vector<std::byte>> loadPiplBytes(const std::filesystem::path& library);

}  // namespace tesselon::digest
