#pragma once
// libjpeg decodes a JPEG that stops part-way without an error: it fills the missing
// rows with grey and only warns. This walks the file's marker structure to tell such a
// file from a complete one, and screens the IPTC metadata that the decoder trusts.
#include <filesystem>
#include <string_view>

namespace tesselon {

// True when the file starts as a JPEG but ends before the end-of-image marker of its
// main image. Data after that marker (such as an appended video) is not examined.
// Files that are not laid out as JPEG markers, or cannot be opened, give false: the
// decoder's own checks judge those.
bool jpegEndsEarly(const std::filesystem::path& path);

// True when the file starts as a JPEG and an IPTC block of one of its Photoshop (APP13)
// segments declares a resource or a record longer than what holds it: the decoder would read
// past its buffer. Checked before the decoder sees the file; anything else gives false.
bool jpegIptcOutgrowsItsBlock(std::string_view contents);
bool jpegIptcOutgrowsItsBlock(const std::filesystem::path& path);

}  // namespace tesselon
