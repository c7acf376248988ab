#pragma once
// libjpeg decodes a JPEG that stops part-way without an error: it fills the missing
// rows with grey and only warns. This walks the file's marker structure to tell such a
// file from a complete one.
#include <filesystem>

namespace tesselon {

// True when the file starts as a JPEG but ends before the end-of-image marker of its
// main image. Data after that marker (such as an appended video) is not examined.
// Files that are not laid out as JPEG markers, or cannot be opened, give false: the
// decoder's own checks judge those.
bool jpegEndsEarly(const std::filesystem::path& path);

}  // namespace tesselon
