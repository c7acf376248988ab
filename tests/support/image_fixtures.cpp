/*
 * Gives the I/O tests their files and pictures: a scratch folder that lives as long as its object,
 * raw byte and OpenImageIO writers, a hand-built PNG and a repeatable test image. The PNG is put
 * together in memory from chunks, each with its own checksum, and reaches the disk only if a test
 * writes it.
 */
#include "tests/support/image_fixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tesselon::testing {

ScratchFolder::ScratchFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "tesselon-renderer-XXXXXX").string();
  // mkdtemp replaces the X's in place, so name holds the real path only after this call.
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may have taken the owner's rights to the folder away; without them its entries could
  // not be removed. Errors go to the error code because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const { return folderEntries(path_); }

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An ASSERT here marks the test as failed but returns only from this function; the calling test
// goes on.
void writeRaw(const std::filesystem::path& path, const OIIO::ImageSpec& header, const void* data, OIIO::TypeDesc dataType) {
  auto output = OIIO::ImageOutput::create(path.string());
  ASSERT_TRUE(output) << OIIO::geterror();
  ASSERT_TRUE(output->open(path.string(), header)) << output->geterror();
  ASSERT_TRUE(output->write_image(dataType, data)) << output->geterror();
  ASSERT_TRUE(output->close()) << output->geterror();
  (void)output->geterror();
}

namespace {

// The CRC-32 that PNG uses, one bit at a time. The mask 0 - (crc & 1) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const uint8_t* data, std::size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
  // Highest byte first: 258 becomes 0, 0, 1, 2.
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

void appendChunk(std::vector<uint8_t>& bytes, const char type[4], const std::vector<uint8_t>& data) {
  // The length counts the data alone, while the checksum below covers the type and the data.
  appendBigEndian(bytes, uint32_t(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  bytes.insert(bytes.end(), typed.begin(), typed.end());
  appendBigEndian(bytes, crc32(typed.data(), typed.size()));
}

}  // namespace

std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  appendChunk(bytes, "IHDR", header);
  appendChunk(bytes, "IEND", {});
  return bytes;
}

Image variedImage(ImageDepth depth, int32_t width, int32_t height) {
  Image image(width, height, depth);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The pixel's index in row order; every channel derives from it, so neighbours differ and no
      // random source is needed.
      const uint32_t n = uint32_t(y * width + x);
      switch (depth) {
        case ImageDepth::Bits8:
          // The casts wrap modulo 256: at n = 52, 255 - 260 becomes 251.
          image.at<PF_Pixel8>(x, y) = {uint8_t(n * 7), uint8_t(n), uint8_t(n * 3 + 11), uint8_t(255 - n * 5)};
          break;
        case ImageDepth::Bits16:
          // The remainder by 32769 keeps values in 0 to 32768, the full range of this depth.
          image.at<PF_Pixel16>(x, y) = {uint16_t(n * 97 % 32769), uint16_t(n * 13 % 32769), uint16_t(n * 3001 % 32769),
                                     uint16_t(32768 - n * 31 % 32769)};
          break;
        case ImageDepth::Float:
          // Colours leave 0 to 1 on purpose of the formula: green starts at 1.5 and blue runs from
          // -0.1 to 1.1. Alpha stays within 0 to 1.
          image.at<PF_PixelFloat>(x, y) = {float(n % 17) / 16.0f, float(n) * 0.013f, 1.5f - float(n) * 0.01f,
                                        float(n % 5) * 0.3f - 0.1f};
          break;
      }
    }
  }
  return image;
}

bool samePixels(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth()) return false;
  // A comparison of bits: 0.0 and -0.0 differ, and equal NaN patterns match.
  return std::memcmp(a.data(), b.data(), a.rowBytes() * std::size_t(a.height())) == 0;
}

}  // namespace tesselon::testing
