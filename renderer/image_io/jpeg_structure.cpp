#include "renderer/image_io/jpeg_structure.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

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

}  // namespace

bool jpegEndsEarly(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  ByteReader in(file.get());
  return walkMarkers(in) == Walk::EndedEarly;
}

}  // namespace tesselon
