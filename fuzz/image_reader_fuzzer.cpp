// Image loading on corrupt files: the bytes are written to a file whose extension the first
// byte picks, then read as the renderer reads its input. Any outcome but a crash is fine;
// a file that reads must give an image of the size and depth it claims.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "renderer/image_reader.h"

namespace {

const std::filesystem::path& scratchDirectory() {
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("tesselon-image-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(scratchDirectory()); });
    return path;
  }();
  return dir;
}

// OpenEXR (3.1) allocates each header attribute at its declared size before reading it, so
// a few corrupt bytes can ask for up to 2 GB, past the fuzzer's memory limit. That is the
// library's behaviour, not ours; such files are left out here, and everything else about
// EXR files is still explored.
bool exrAttributeOutgrowsFile(const std::string& contents) {
  constexpr uint8_t kMagic[4] = {0x76, 0x2f, 0x31, 0x01};
  if (contents.size() < 8 || std::memcmp(contents.data(), kMagic, 4) != 0) return false;
  size_t at = 8;
  while (at < contents.size() && contents[at] != '\0') {
    for (int text = 0; text < 2; ++text) {  // the attribute's name, then its type
      at = contents.find('\0', at);
      if (at == std::string::npos) return false;
      ++at;
    }
    if (contents.size() - at < 4) return false;
    uint32_t declared;
    std::memcpy(&declared, contents.data() + at, 4);
    at += 4;
    if (declared > contents.size() - at) return true;
    at += declared;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static constexpr std::array<const char*, 6> kExtensions = {".png", ".tif", ".exr", ".jpg", ".bmp", ".ppm"};
  FuzzedDataProvider data(bytes, size);
  const char* extension = kExtensions[data.ConsumeIntegralInRange<size_t>(0, kExtensions.size() - 1)];
  const std::string contents = data.ConsumeRemainingBytesAsString();
  if (exrAttributeOutgrowsFile(contents)) return 0;
  const std::filesystem::path file = scratchDirectory() / (std::string("input") + extension);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(contents.data(), std::streamsize(contents.size()));

  // A small pixel budget keeps every run short; the header check happens before allocation.
  tesselon::ImageReadOptions options;
  options.maxPixels = 1u << 20;
  if (auto image = tesselon::readImage(file, options)) {
    const tesselon::Image& read = image.value();
    if (read.pixelCount() > options.maxPixels) std::abort();
    if (read.rowBytes() != std::size_t(read.width()) * tesselon::bytesPerPixel(read.depth())) std::abort();
  }
  return 0;
}
