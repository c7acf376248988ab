#include "image_io/exr_structure.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace tesselon {
namespace {

constexpr char kMagic[4] = {0x76, 0x2f, 0x31, 0x01};
constexpr uint32_t kMultiPartFlag = 0x1000;  // bit 12 of the version field
constexpr size_t kMaxNameLength = 255;       // attribute names and type names, without the NUL

// Reads from a file or from bytes in memory; both walks below share one parser.
class HeaderSource {
 public:
  explicit HeaderSource(std::string_view bytes) : bytes_(bytes), size_(bytes.size()) {}
  HeaderSource(std::ifstream& file, uint64_t size) : file_(&file), size_(size) {}

  uint64_t position() const { return at_; }
  uint64_t remaining() const { return size_ - at_; }

  std::optional<char> next() {
    if (at_ >= size_) return std::nullopt;
    char c = 0;
    if (file_ != nullptr) {
      if (!file_->get(c)) return std::nullopt;
    } else {
      c = bytes_[size_t(at_)];
    }
    ++at_;
    return c;
  }
  bool read(void* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const std::optional<char> c = next();
      if (!c) return false;
      static_cast<char*>(out)[i] = *c;
    }
    return true;
  }
  bool skip(uint64_t count) {
    if (count > remaining()) return false;
    at_ += count;
    if (file_ != nullptr) file_->seekg(std::streamoff(at_));
    return true;
  }

 private:
  std::string_view bytes_;
  std::ifstream* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t at_ = 0;
};

// A NUL-terminated name; empty at the end of a header. Nothing when the bytes run out or the
// name is longer than any the format allows.
std::optional<std::string> readName(HeaderSource& source) {
  std::string name;
  for (;;) {
    const std::optional<char> c = source.next();
    if (!c) return std::nullopt;
    if (*c == '\0') return name;
    if (name.size() == kMaxNameLength) return std::nullopt;
    name.push_back(*c);
  }
}

bool outgrows(HeaderSource& source) {
  char magic[4];
  uint32_t version = 0;
  if (!source.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
  if (!source.read(&version, 4)) return false;
  const bool multiPart = (version & kMultiPartFlag) != 0;
  // One header, or for a multi-part file headers until an empty one.
  for (int header = 0;; ++header) {
    int attributes = 0;
    for (;; ++attributes) {
      const std::optional<std::string> name = readName(source);
      if (!name) return false;
      if (name->empty()) break;
      if (!readName(source)) return false;  // the attribute's type
      uint32_t declared = 0;                // little-endian, as the format stores it
      unsigned char size[4];
      if (!source.read(size, 4)) return false;
      declared = uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 | uint32_t(size[3]) << 24;
      if (declared > source.remaining()) return true;
      source.skip(declared);
    }
    if (!multiPart || attributes == 0) return false;
  }
}

}  // namespace

bool exrAttributeOutgrowsFile(std::string_view contents) {
  HeaderSource source(contents);
  return outgrows(source);
}

bool exrAttributeOutgrowsFile(const std::filesystem::path& path) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  HeaderSource source(file, size);
  return outgrows(source);
}

}  // namespace tesselon
