#pragma once
// OpenEXR reads each header attribute into a buffer of the size the attribute declares before
// it reads the bytes, so a corrupt 200-byte file can make it allocate gigabytes. This walks
// the header's attribute list first and tells such a file from a plausible one.
#include <filesystem>
#include <string_view>

namespace tesselon {

// True when the bytes start as an OpenEXR file and one of its header attributes declares more
// bytes than the file holds after it. Anything else gives false: the decoder judges it.
bool exrAttributeOutgrowsFile(std::string_view contents);
// The same for a file on disk; only the headers are read. A file that cannot be opened gives false.
bool exrAttributeOutgrowsFile(const std::filesystem::path& path);

}  // namespace tesselon
