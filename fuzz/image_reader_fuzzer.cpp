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

#include "image_io/image_reader.h"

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


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static constexpr std::array<const char*, 6> kExtensions = {".png", ".tif", ".exr", ".jpg", ".bmp", ".ppm"};
  FuzzedDataProvider data(bytes, size);
  const char* extension = kExtensions[data.ConsumeIntegralInRange<size_t>(0, kExtensions.size() - 1)];
  const std::string contents = data.ConsumeRemainingBytesAsString();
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
