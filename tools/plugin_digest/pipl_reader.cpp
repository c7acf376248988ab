/*
 * Walks a property list held in memory and picks out the entry point name stored under "8664".
 * After a 10-byte header come records of a 16-byte head and data padded to 4 bytes; readPipl
 * checks each against the bytes left before reading it.
 */
#include "tools/plugin_digest/pipl_reader.h"

#include <cstdint>

namespace tesselon::digest {
namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kRecordHeadSize = 16;

uint32_t u32At(std::span<const std::byte> bytes, std::size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// A four-character code as its 32-bit little-endian integer: "8664" is stored as "4668".
constexpr uint32_t code(const char (&c)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 | static_cast<unsigned char>(c[3]);
}

}  // namespace

std::optional<PiplSummary> readPipl(std::span<const std::byte> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  PiplSummary summary;
  const uint32_t count = u32At(bytes, 6);
  // Each record takes at least 16 bytes, so 100 bytes can hold no more than 6; a larger count is
  // refused before the walk.
  if (count > bytes.size() / kRecordHeadSize) return std::nullopt;
  summary.properties = static_cast<int>(count);
  std::size_t offset = kHeaderSize;
  std::optional<std::string> entry;
  for (uint32_t i = 0; i < count; ++i) {
    // offset never passes the end, so this subtraction cannot wrap.
    if (bytes.size() - offset < kRecordHeadSize) return std::nullopt;
    const uint32_t key = u32At(bytes, offset + 4);
    const uint32_t length = u32At(bytes, offset + 12);
    const std::size_t dataStart = offset + kRecordHeadSize;
    if (length > bytes.size() - dataStart) return std::nullopt;
    if (key == code("8664")) {
      const auto data = bytes.subspan(dataStart, length);
      std::string name;
      for (const std::byte b : data) {
        if (b == std::byte{0}) {
          // Set only at a terminating zero, so an unterminated name is not taken. A later "8664"
          // record replaces an earlier one.
          entry = name;
          break;
        }
        name.push_back(static_cast<char>(b));
      }
    }
    // Rounds up to a multiple of 4: a length of 5 takes 8 bytes, 8 stays 8.
    const std::size_t padded = (std::size_t{length} + 3) & ~std::size_t{3};
    if (padded > bytes.size() - dataStart) {
      // The last record may end without its fill.
      if (i + 1 != count) return std::nullopt;
      offset = bytes.size();
    } else {
      offset = dataStart + padded;
    }
  }
  if (!entry) return std::nullopt;
  // The name may be empty here; the driver's checkPipl refuses that case itself.
  summary.entryName = *entry;
  return summary;
}

}  // namespace tesselon::digest
