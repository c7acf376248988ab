#pragma once
// Writing host-ordered images to files through OpenImageIO.
#include <filesystem>

#include "renderer/image_io/expected.h"
#include "renderer/image_io/image.h"

namespace tesselon {

// Writes the image in the format that the file's extension names (.png, .tif, .exr,
// .jpg, or any other that OpenImageIO writes).
// - Depth: each depth is stored as itself where the format holds it: 8-bit anywhere,
//   16-bit in PNG and TIFF (the host's 0..32768 mapped onto 0..65535), float in
//   OpenEXR and TIFF. OpenEXR stores every depth as 32-bit float; PNG stores float
//   images as 16-bit (clamped to 0..1); formats with 8 bits only (JPEG, ...) get 8-bit
//   values; other formats get float values that OpenImageIO converts to their own type.
// - Alpha is stored straight, except in OpenEXR, which holds it premultiplied (so
//   colour under zero alpha is lost there). Formats without alpha get colour only.
// - The image is written to a temporary file beside the target and renamed onto it
//   only when complete, so a failure leaves an existing file as it was and no partial
//   file behind.
// Errors read "PATH: reason".
Status writeImage(const Image& image, const std::filesystem::path& path);

// Whether writeImage could write to this name at all: an extension naming a format that
// OpenImageIO writes, and not a folder. For checking before long work.
Status checkOutputFormat(const std::filesystem::path& path);

}  // namespace tesselon
