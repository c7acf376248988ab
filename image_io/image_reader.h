#pragma once
// Reading image files through OpenImageIO into host-ordered images.
#include <OpenImageIO/typedesc.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "image_io/expected.h"
#include "image_io/image.h"
#include "image_io/image_limits.h"

namespace tesselon {

struct ImageReadOptions {
  ImageReadOptions(uint64_t maxPixels = kDefaultMaxPixels, std::optional<ImageDepth> depth = std::nullopt,
                   const char* limitSetting = nullptr)
      : maxPixels(maxPixels), depth(depth), limitSetting(limitSetting) {}
  // Checked against the file's header, before any pixel memory is allocated.
  uint64_t maxPixels;
  // Float: files of more than 8 bits are read straight to float (a 16-bit file's 0..65535
  // as 0..1), so that no value passes through the host's 16-bit range on the way. Other
  // depths and none: the file's own depth as below.
  std::optional<ImageDepth> depth;
  // What sets maxPixels (an option such as "--max-pixels"), named where an image is too large.
  const char* limitSetting;
};

// What a file's header says, read without its pixels.
struct ImageHeader {
  int32_t width = 0, height = 0;  // of the image readImage makes: the display window
  int channels = 0;
  ImageDepth depth = ImageDepth::Bits8;  // the depth readImage gives without options
  std::string storedType;                // "uint16", "half", ... as OpenImageIO names it
  std::string format;                    // OpenImageIO's format name: "png", "openexr"
  std::string colorSpace;                // oiio:ColorSpace as the reader names it; may be empty
  bool movie = false;                    // a movie (OpenImageIO's ffmpeg reader knows it)
  int64_t frames = 1;                    // a movie's frames as its container counts them; 1 for an image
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

// The header of the same first image, with the same checks (readable, a known format, not
// larger than the pixel limit) and the same errors.
Expected<ImageHeader> readImageHeader(const std::filesystem::path& path, const ImageReadOptions& options = {});

// The depth an image of this file type is read at: 8-bit types 8, other integers 16, half,
// float and double float.
ImageDepth imageDepthOfFileType(OIIO::TypeDesc type);

}  // namespace tesselon
