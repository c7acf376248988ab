#pragma once
// Reading image files through OpenImageIO into host-ordered images.
#include <cstdint>
#include <filesystem>

#include "renderer/image_io/expected.h"
#include "renderer/image_io/image.h"
#include "renderer/image_io/image_limits.h"

namespace tesselon {

struct ImageReadOptions {
  // Checked against the file's header, before any pixel memory is allocated.
  uint64_t maxPixels = kDefaultMaxPixels;
};

// Reads the first image of a file in any format OpenImageIO reads (PNG, TIFF, OpenEXR,
// JPEG, ...).
// - Depth: 8-bit files give 8-bit images; other integer files 16-bit, a file's 0..65535
//   mapped onto the host's 0..32768 (channel_mapping.h); half, float and double give float.
// - Channels: grey becomes RGB; without an alpha channel the image is opaque; a
//   two-channel file is grey and alpha. Alpha that the file stores premultiplied (OpenEXR,
//   associated-alpha TIFF) is divided out, since host pixels carry straight colour.
// - Size: the image covers the file's display window; data outside it is dropped and
//   display-window pixels without data are transparent.
// - Colour values are passed on as stored; there is no colour management.
// Errors read "PATH: reason" (missing, unreadable, not an image, corrupt or truncated,
// too large, out of memory).
Expected<Image> readImage(const std::filesystem::path& path, const ImageReadOptions& options = {});

}  // namespace tesselon
