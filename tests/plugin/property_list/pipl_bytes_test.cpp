// The property list bytes against the record layout that the host reads, and the generated file
// against the compiled-in bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/plugin_identity.h"
#include "plugin/property_list/pipl_bytes.h"

namespace tesselon {
namespace {

using namespace std::string_literals;
using pipl::kPiplBytes;

// Checks the compiled-in property list by reading it back at fixed offsets through small byte
// readers. A table of expected records drives the walk over the whole list, and separate tests
// spell out single records byte by byte. The last tests tie the bytes to the plug-in's identity
// constants and to the generated file. The readers do no range checks, so offsets must stay inside
// the list.
std::string bytesAt(std::size_t offset, std::size_t count) {
  return std::string(reinterpret_cast<const char*>(kPiplBytes.data()) + offset, count);
}

// Reads the lowest byte first: 00 06 11 00 at offset 198 gives 0x00110600. Each byte is widened
// before the shift, so a high top byte cannot run into the sign bit of an int.
uint32_t u32At(std::size_t offset) {
  return uint32_t{kPiplBytes[offset]} | uint32_t{kPiplBytes[offset + 1]} << 8 |
         uint32_t{kPiplBytes[offset + 2]} << 16 | uint32_t{kPiplBytes[offset + 3]} << 24;
}

uint16_t u16At(std::size_t offset) {
  return static_cast<uint16_t>(kPiplBytes[offset] | kPiplBytes[offset + 1] << 8);
}

// A four-character code as it stands in the file: its characters in reverse order.
std::string storedCode(std::string_view code) { return std::string(code.rbegin(), code.rend()); }

constexpr std::size_t kEnd = 310;
// Four fields of 4 bytes come before the data: vendor code, key, property id and length.
constexpr std::size_t kHead = 16;

struct ExpectedRecord {
  std::size_t offset;
  // Written in reading order; storedCode reverses it for the comparison.
  std::string_view key;
  uint32_t length;
  std::string data;  // the bytes counted in the length
};

// Each offset follows from the record before it: 10 + 16 + 4 = 30, then 30 + 16 + 12 = 58. The s
// suffix matters, because a plain literal would end at its first zero byte.
const std::vector<ExpectedRecord> kExpectedRecords = {
    {10, "kind", 4, "TKFe"s},
    {30, "name", 12, "\x0bKZ Tesselon"s},
    {58, "catg", 40, "\x26$$$/AE/Effect/Category/Distort=Distort\0"s},
    {114, "8664", 12, "MainEntry\0\0\0"s},
    {142, "ePVR", 4, "\x02\0\0\0"s},
    {162, "eSVR", 4, "\x0d\0\0\0"s},
    {182, "eVER", 4, "\x00\x06\x11\x00"s},
    {202, "eINF", 2, "\0\0"s},
    {222, "eGLO", 4, "\x40\0\0\x02"s},
    {242, "eGL2", 4, "\0\x14\0\x08"s},
    {262, "eMNA", 12, "\x0bKZ Tesselon"s},
    {290, "aeFL", 4, "\0\0\0\0"s},
};

TEST(PiplBytes, HasTheFixedSizeAndHeader) {
  EXPECT_EQ(kPiplBytes.size(), kEnd);
  EXPECT_EQ(u16At(0), 1);   // reserved word
  EXPECT_EQ(u32At(2), 0u);  // property list version
  EXPECT_EQ(u32At(6), kExpectedRecords.size());
}

TEST(PiplBytes, FirstRecordStartsWithVendorAndKindCodesReversed) {
  // The reversed codes are written out here so that this check does not depend on storedCode.
  EXPECT_EQ(bytesAt(10, 4), "MIB8");
  EXPECT_EQ(bytesAt(14, 4), "dnik");
}

TEST(PiplBytes, EveryRecordHasItsHeadDataAndZeroFillUpToTheNextRecord) {
  for (std::size_t i = 0; i < kExpectedRecords.size(); ++i) {
    const ExpectedRecord& record = kExpectedRecords[i];
    SCOPED_TRACE(std::string(record.key));
    // The last record has no successor, so the end of the list takes its place: 290 + 16 + 4 =
    // 310.
    const std::size_t next = i + 1 < kExpectedRecords.size() ? kExpectedRecords[i + 1].offset : kEnd;
    ASSERT_LE(next, kEnd);

    EXPECT_EQ(bytesAt(record.offset, 4), "MIB8");
    EXPECT_EQ(bytesAt(record.offset + 4, 4), storedCode(record.key));
    EXPECT_EQ(u32At(record.offset + 8), 0u);  // property id
    EXPECT_EQ(u32At(record.offset + 12), record.length);
    // Guards the table itself, for example against a literal that lost its trailing zeros.
    ASSERT_EQ(record.data.size(), record.length);
    EXPECT_EQ(bytesAt(record.offset + kHead, record.length), record.data);

    const std::size_t dataEnd = record.offset + kHead + record.length;
    // The length leaves out the fill, so a reader must round it up to find the next record: 202 +
    // 16 + 4 = 222 for a length of 2.
    EXPECT_EQ(next, record.offset + kHead + pipl::roundUpTo4(record.length));
    EXPECT_EQ(bytesAt(dataEnd, next - dataEnd), std::string(next - dataEnd, '\0'));
  }
}

TEST(PiplBytes, InfoFlagsRecordIsTwentyBytesWithUncountedFill) {
  EXPECT_EQ(bytesAt(206, 4), "FNIe");
  EXPECT_EQ(u32At(214), 2u);
  EXPECT_EQ(bytesAt(218, 4), "\0\0\0\0"s);  // 2 bytes of data, 2 bytes of fill
  EXPECT_EQ(bytesAt(222, 8), "MIB8OLGe");   // the next record
}

TEST(PiplBytes, CategoryIsALengthByteTheTextAndOneZero) {
  const std::string_view category = "$$$/AE/Effect/Category/Distort=Distort";
  EXPECT_EQ(u32At(58 + 12), 40u);
  // The length byte counts the text alone, while the record's 40 also takes in this byte and the
  // closing zero: 1 + 38 + 1.
  EXPECT_EQ(kPiplBytes[74], 38);
  EXPECT_EQ(bytesAt(75, 38), category);
  EXPECT_EQ(kPiplBytes[113], 0);
}

TEST(PiplBytes, CarriesTheValuesThatGlobalSetupReports) {
  // The name's 9 characters and 3 zeros make up the 12 bytes of data.
  EXPECT_EQ(bytesAt(114 + kHead, 12), identity::kEntryPointName + "\0\0\0"s);
  EXPECT_EQ(u32At(182 + kHead), identity::kVersion);
  EXPECT_EQ(u32At(222 + kHead), static_cast<uint32_t>(identity::kOutFlags));
  EXPECT_EQ(u32At(242 + kHead), static_cast<uint32_t>(identity::kOutFlags2));
  // The extra 1 steps over the length byte in front of the 11 characters.
  EXPECT_EQ(bytesAt(30 + kHead + 1, 11), identity::kEffectName);
  EXPECT_EQ(bytesAt(262 + kHead + 1, 11), identity::kMatchName);
}

TEST(PiplBytes, GeneratedFileHoldsExactlyTheComposedBytes) {
  std::ifstream file(TESSELON_PIPL_BIN, std::ios::binary);
  ASSERT_TRUE(file) << "cannot open " << TESSELON_PIPL_BIN;
  // Stream buffer iterators keep bytes that look like white space, which formatted reading would
  // skip.
  const std::vector<char> contents{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Comparing whole strings also catches a file that is too short or has extra bytes at its end.
  EXPECT_EQ(std::string(contents.begin(), contents.end()), bytesAt(0, kEnd));
}

}  // namespace
}  // namespace tesselon
