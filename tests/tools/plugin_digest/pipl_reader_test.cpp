// The driver reads the entry point name from the property list as the host does, and must
// refuse a malformed list without reading past its end.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "tools/plugin_digest/pipl_reader.h"
#include "plugin/property_list/pipl_bytes.h"

namespace tesselon::digest {
namespace {

std::vector<std::byte> composedBytes() {
  std::vector<std::byte> bytes(pipl::kPiplBytes.size());
  std::memcpy(bytes.data(), pipl::kPiplBytes.data(), bytes.size());
  return bytes;
}

void putU32(std::vector<std::byte>& bytes, std::size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::byte>(value >> (8 * i));
}

constexpr std::size_t kEntryRecord = 114;  // the "8664" record
constexpr std::size_t kEntryData = kEntryRecord + 16;

TEST(PiplReader, ReadsTheComposedList) {
  const auto summary = readPipl(composedBytes());
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->properties, 12);
  EXPECT_EQ(summary->entryName, "MainEntry");
}

TEST(PiplReader, TakesTheNameFromTheEntryRecord) {
  auto bytes = composedBytes();
  std::memcpy(&bytes[kEntryData], "Other", 6);
  const auto summary = readPipl(bytes);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->entryName, "Other");
}

TEST(PiplReader, RefusesEveryShortenedList) {
  const auto bytes = composedBytes();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // A copy of exactly that size, so that a read past its end shows under AddressSanitizer.
    const std::vector<std::byte> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(readPipl(prefix)) << size << " bytes";
  }
}

TEST(PiplReader, RefusesMalformedRecords) {
  struct Case {
    const char* what;
    std::size_t offset;
    uint32_t value;
  };
  const Case cases[] = {
      {"more properties than the bytes can hold", 6, 1000},
      {"a count that wraps when multiplied", 6, 0xffffffffu},
      {"a data length past the end", kEntryRecord + 12, 0x7fffffffu},
      {"a data length that wraps when rounded up", kEntryRecord + 12, 0xfffffffeu},
      {"no entry point record (its key changed)", kEntryRecord + 4, 0x34363637u},
      // "MainEntr" then "AAAA" in place of "y" and the three zeros.
      {"an entry name without its terminating zero", kEntryData + 8, 0x41414141u},
  };
  for (const Case& c : cases) {
    auto bytes = composedBytes();
    putU32(bytes, c.offset, c.value);
    EXPECT_FALSE(readPipl(bytes)) << c.what;
  }
}

}  // namespace
}  // namespace tesselon::digest
