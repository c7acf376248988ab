#pragma once
// Writing host-ordered images to files through OpenImageIO.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "image_io/expected.h"
#include "image_io/image.h"
#include "image_io/output_target.h"

namespace tesselon {

struct WriteOptions {
  ReplacePolicy replace;
  std::string compression;     // OpenImageIO's "compression" ("zip", "none", ...); empty: the format's own
  int compressionQuality = 0;  // 1..100 for lossy compression (JPEG, WebP); 0: the format's own
  std::string colorSpace;      // the values' colour space, tagged as oiio:ColorSpace; empty: none named
  bool halfFloat = false;      // float images as half where the format has it (OpenEXR): a half input's own type
  // The time the file's header gives as its making, in seconds since 1970 UTC, in the formats
  // that hold one; none: the header holds no time, so that a render gives the same bytes on
  // every run.
  std::optional<int64_t> fileTime;
  // Told the part of the pixels written so far (0 to 1) as the writer goes, on the writing thread.
  std::function<void(float portion)> progress;
};

// Writes the image in the format that the file's extension names (.png, .tif, .exr,
// .jpg, or any other that OpenImageIO writes).
// - Depth: each depth is stored as itself where the format holds it: 8-bit anywhere,
//   16-bit in PNG and TIFF (the host's 0..32768 mapped onto 0..65535), float in
//   OpenEXR and TIFF. OpenEXR stores every depth as 32-bit float (float images as half
//   with WriteOptions::halfFloat); PNG stores float
//   images as 16-bit (clamped to 0..1); other formats take what OpenImageIO gives them
//   (probeOutputFormat tells).
// - Alpha is stored straight, except in OpenEXR, which holds it premultiplied (so
//   colour under zero alpha is lost there). Formats without alpha get the colour laid
//   over black, as the image would show on a black background.
// - A name that is a symbolic link writes the link's target. The image is written to a
//   temporary file beside the target and renamed onto it only when every byte is on disk
//   (each write checked, the file flushed before the rename and the folder after it), so a
//   failure of any kind (no space, the file-size limit, an I/O error, a writer that ignores
//   its own write errors) leaves an existing file as it was and no partial file behind; the
//   new file keeps the old one's permission bits and owner.
// - The file's bytes depend on the image and the options alone: no time of writing, no
//   temporary file's name, nothing the writer's memory held.
// Errors read "PATH: reason".
Status writeImage(const Image& image, const std::filesystem::path& path, const WriteOptions& options = {});
// The same file from an image the caller gives up: where the file's values take as many bytes
// as the image's pixels (four channels as wide as the image's own), they are made in its
// memory rather than in a copy. The image is empty afterwards.
Status writeImage(Image&& image, const std::filesystem::path& path, const WriteOptions& options = {});

// What a format makes of an image of the given depth, found by writing one pixel with the
// same settings into a private temporary folder and reading it back.
struct OutputFormat {
  std::string name;        // as users know it: "PNG", "OpenEXR", "JPEG"
  ImageDepth storedDepth;  // the depth a reader gets back (a 16-bit image in OpenEXR: float)
  bool holdsDepth = true;  // every value of the depth survives
  std::string storedType;  // "8-bit", "16-bit", "half float", "float"
  bool holdsAlpha = true;
  std::string colorSpaceReadBack;  // what a reader takes the colour space to be; may be empty
};

// Whether the name's extension names a format that OpenImageIO writes, and the compression
// (empty: the format's own) is one that format takes: what a command line asks for, checked
// before any file is looked at. Errors read "PATH: reason".
Status checkOutputFormatName(const std::filesystem::path& path, const std::string& compression);

// Whether writeImage could write to this name at all, and how: an extension naming a format
// that OpenImageIO writes, and not a folder. For checking before long work.
Expected<OutputFormat> probeOutputFormat(const std::filesystem::path& path, ImageDepth depth,
                                         const WriteOptions& options = {});

}  // namespace tesselon
