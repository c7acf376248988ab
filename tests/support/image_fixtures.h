#pragma once
// Scratch folders and hand-made image files for the renderer's I/O tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "image_io/image.h"

namespace tesselon::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the entries in the folder, hidden ones included, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

// The names of the entries in a folder, hidden ones included, sorted.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

std::vector<uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Writes interleaved channel values with OpenImageIO as they are, with the ImageSpec's
// attributes (channel count, type, windows, alpha association) taken as given.
void writeRaw(const std::filesystem::path& path, const OIIO::ImageSpec& header, const void* data, OIIO::TypeDesc dataType);

// A PNG with a valid header for width × height RGBA pixels and no pixel data.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height);

// An image of every depth with varied colours and alpha, the same picture each call.
Image variedImage(ImageDepth depth, int32_t width, int32_t height);

// Whether both images have the same size, depth and pixels.
bool samePixels(const Image& a, const Image& b);

}  // namespace tesselon::testing
