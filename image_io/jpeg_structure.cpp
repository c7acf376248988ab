#include "image_io/jpeg_structure.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tesselon {
namespace {

class ByteReader {
 public:
  explicit ByteReader(std::FILE* file) : file_(file) {}
  std::optional<uint8_t> next() {
    const int c = std::getc(file_);
    if (c == EOF) return std::nullopt;
    return uint8_t(c);
  }
  // False when the file ends inside the skipped bytes.
  bool skip(long count) {
    if (std::fseek(file_, count - 1, SEEK_CUR) != 0) return false;
    return next().has_value();  // fseek past the end succeeds; reading tells
  }

 private:
  std::FILE* file_;
};

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;

bool isStandaloneMarker(uint8_t code) {
  return code == 0x01 || (code >= 0xD0 && code <= 0xD7);  // TEM and restart markers
}

enum class Walk { Complete, EndedEarly, NotJpegLayout };

// Inside entropy-coded data a 0xFF byte is followed by 0x00 (a stuffed byte) or by a
// restart marker; anything else is the next marker. Returns its code, or -1 when the
// file ends first.
int skipEntropyData(ByteReader& in) {
  bool afterPrefix = false;
  while (auto byte = in.next()) {
    if (afterPrefix) {
      if (*byte == 0x00 || (*byte >= 0xD0 && *byte <= 0xD7)) {
        afterPrefix = false;
      } else if (*byte != kMarkerPrefix) {
        return *byte;
      }
    } else {
      afterPrefix = *byte == kMarkerPrefix;
    }
  }
  return -1;
}

Walk walkMarkers(ByteReader& in) {
  auto first = in.next();
  auto second = in.next();
  if (first != kMarkerPrefix || second != kStartOfImage) return Walk::NotJpegLayout;
  int pendingCode = -1;  // a marker found at the end of entropy data
  for (;;) {
    uint8_t code = 0;
    if (pendingCode >= 0) {
      code = uint8_t(pendingCode);
      pendingCode = -1;
    } else {
      auto prefix = in.next();
      if (!prefix) return Walk::EndedEarly;
      if (*prefix != kMarkerPrefix) return Walk::NotJpegLayout;
      auto c = in.next();
      while (c == kMarkerPrefix) c = in.next();  // fill bytes
      if (!c) return Walk::EndedEarly;
      code = *c;
    }
    if (code == kEndOfImage) return Walk::Complete;
    if (isStandaloneMarker(code)) continue;
    auto high = in.next();
    auto low = in.next();
    if (!high || !low) return Walk::EndedEarly;
    const long length = (long(*high) << 8) | long(*low);
    if (length < 2) return Walk::NotJpegLayout;
    if (length > 2 && !in.skip(length - 2)) return Walk::EndedEarly;
    if (code == kStartOfScan) {
      pendingCode = skipEntropyData(in);
      if (pendingCode < 0) return Walk::EndedEarly;
    }
  }
}

constexpr uint8_t kApp13 = 0xED;

uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | uint8_t(bytes[at + i]);
  return value;
}

// IPTC-IIM records: 0x1C, record, dataset, a 2-byte length (or, with its top bit set, the
// count of the bytes that hold the length), then the data.
bool iimOutgrows(std::string_view block) {
  std::size_t at = 0;
  while (block.size() - at >= 5 && uint8_t(block[at]) == 0x1C) {
    uint32_t length = bigEndian(block, at + 3, 2);
    at += 5;
    if (length & 0x8000) {
      const std::size_t lengthBytes = length & 0x7FFF;
      if (lengthBytes > 4 || block.size() - at < lengthBytes) return true;
      length = bigEndian(block, at, lengthBytes);
      at += lengthBytes;
    }
    if (block.size() - at < length) return true;
    at += length;
  }
  return false;
}

// A Photoshop segment: "Photoshop 3.0\0", then resources "8BIM", a 2-byte id, a Pascal name
// padded to an even length, a 4-byte size and the data padded to an even length. Resource
// 0x0404 holds IPTC records.
bool photoshopSegmentOutgrows(std::string_view segment) {
  constexpr std::string_view kSignature("Photoshop 3.0\0", 14);
  if (!segment.starts_with(kSignature)) return false;
  std::size_t at = kSignature.size();
  while (segment.size() - at >= 4 && segment.substr(at, 4) == "8BIM") {
    at += 4;
    if (segment.size() - at < 3) return true;
    const uint32_t id = bigEndian(segment, at, 2);
    at += 2;
    const std::size_t nameBytes = (std::size_t(uint8_t(segment[at])) + 2) & ~std::size_t(1);
    if (segment.size() - at < nameBytes + 4) return true;
    at += nameBytes;
    const uint32_t size = bigEndian(segment, at, 4);
    at += 4;
    if (segment.size() - at < size) return true;
    if (id == 0x0404 && iimOutgrows(segment.substr(at, size))) return true;
    at += size + (size & 1);
    if (at > segment.size()) break;
  }
  return false;
}

}  // namespace

bool jpegIptcOutgrowsItsBlock(std::string_view contents) {
  if (contents.size() < 2 || uint8_t(contents[0]) != kMarkerPrefix || uint8_t(contents[1]) != kStartOfImage) return false;
  std::size_t at = 2;
  // The segments before the first scan, where metadata lives.
  while (contents.size() - at >= 4) {
    if (uint8_t(contents[at]) != kMarkerPrefix) return false;
    const uint8_t code = uint8_t(contents[at + 1]);
    if (code == kMarkerPrefix) {  // fill byte
      ++at;
      continue;
    }
    if (code == kStartOfScan || code == kEndOfImage) return false;
    if (isStandaloneMarker(code)) {
      at += 2;
      continue;
    }
    const std::size_t length = bigEndian(contents, at + 2, 2);
    if (length < 2) return false;
    // A segment cut short by the end of the bytes is the decoder's to judge.
    if (contents.size() - at - 2 < length) return false;
    if (code == kApp13 && photoshopSegmentOutgrows(contents.substr(at + 4, length - 2))) return true;
    at += 2 + length;
  }
  return false;
}

bool jpegIptcOutgrowsItsBlock(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  // Metadata segments are at most 64 KiB each and come first; a few of them are read.
  std::string head(std::size_t(1) << 20, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  return jpegIptcOutgrowsItsBlock(std::string_view(head));
}

bool jpegEndsEarly(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  ByteReader in(file.get());
  return walkMarkers(in) == Walk::EndedEarly;
}

}  // namespace tesselon
