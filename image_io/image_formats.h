#pragma once
// What the image library can read and write, for --list-formats and --version.
#include <string>

namespace tesselon {

// One line per format, "openexr     read write   .exr .sxr .mxr", sorted by name.
std::string listImageFormats();

// "OpenImageIO 2.4.7, OpenColorIO 2.1.2" as the library reports itself.
std::string imageLibraryVersion();

// The format that reads files of this extension (".psd": "psd") when none writes them; empty
// when some format writes them or none reads them.
std::string readOnlyFormatOf(const std::string& extension);

}  // namespace tesselon
