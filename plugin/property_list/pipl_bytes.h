#pragma once
// The plug-in property list (PiPL) that the host reads from Tesselon.aex before it loads any code.
// The bytes are composed at compile time from the plug-in identity, so the entry name, version and
// flag words in the resource are the very constants that global setup reports.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "plugin/plugin_identity.h"

namespace tesselon::pipl {

inline constexpr std::size_t kPiplSize = 310;
inline constexpr int kResourceId = 16000;
inline constexpr int kResourceLanguage = 1033;  // English (United States)
inline constexpr std::size_t kRecordHeadSize = 16;

using PiplBytes = std::array<uint8_t, kPiplSize>;

constexpr std::size_t roundUpTo4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Writes little-endian values into the fixed-size image. Running past the end, or a property that
// does not fit its format, throws; during constant evaluation that stops the build.
class PiplWriter {
 public:
  constexpr void putU8(uint8_t value) {
    if (position_ >= kPiplSize) throw std::length_error("PiPL longer than its fixed size");
    bytes_[position_++] = value;
  }
  constexpr void putU16(uint16_t value) {
    putU8(static_cast<uint8_t>(value));
    putU8(static_cast<uint8_t>(value >> 8));
  }
  constexpr void putU32(uint32_t value) {
    putU16(static_cast<uint16_t>(value));
    putU16(static_cast<uint16_t>(value >> 16));
  }
  // A four-character code is the 32-bit number whose bytes, most significant first, spell it.
  constexpr void putCode(std::string_view code) {
    if (code.size() != 4) throw std::invalid_argument("four-character code expected");
    uint32_t value = 0;
    for (char c : code) value = (value << 8) | static_cast<uint8_t>(c);
    putU32(value);
  }
  constexpr void putText(std::string_view text) {
    for (char c : text) putU8(static_cast<uint8_t>(c));
  }
  constexpr void putZeros(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) putU8(0);
  }

  // Record head: vendor "8BIM", key, id 0, data length. The caller writes the data next.
  constexpr void beginRecord(std::string_view key, uint32_t dataLength) {
    putCode("8BIM");
    putCode(key);
    putU32(0);
    putU32(dataLength);
  }
  // Zero bytes from the end of the data up to the record's 4-byte boundary.
  constexpr void endRecord(std::size_t dataLength) { putZeros(roundUpTo4(dataLength) - dataLength); }

  constexpr void codeRecord(std::string_view key, std::string_view code) {
    beginRecord(key, 4);
    putCode(code);
  }
  constexpr void u32Record(std::string_view key, uint32_t value) {
    beginRecord(key, 4);
    putU32(value);
  }
  constexpr void versionRecord(std::string_view key, uint16_t major, uint16_t minor) {
    beginRecord(key, 4);
    putU16(major);
    putU16(minor);
  }
  constexpr void u16Record(std::string_view key, uint16_t value) {
    beginRecord(key, 2);
    putU16(value);
    endRecord(2);  // the two fill bytes are not counted in the length
  }
  // A length byte, the characters, and zero fill to a multiple of 4 counted in the length.
  constexpr void pascalTextRecord(std::string_view key, std::string_view text) {
    if (text.size() > 255) throw std::length_error("text too long for a length byte");
    const std::size_t length = roundUpTo4(1 + text.size());
    beginRecord(key, static_cast<uint32_t>(length));
    putU8(static_cast<uint8_t>(text.size()));
    putText(text);
    putZeros(length - 1 - text.size());
  }
  // The characters, a terminating zero, and zero fill to a multiple of 4 counted in the length.
  constexpr void zeroTerminatedTextRecord(std::string_view key, std::string_view text) {
    const std::size_t length = roundUpTo4(text.size() + 1);
    beginRecord(key, static_cast<uint32_t>(length));
    putText(text);
    putZeros(length - text.size());
  }

  constexpr std::size_t position() const { return position_; }
  constexpr const PiplBytes& bytes() const { return bytes_; }

 private:
  PiplBytes bytes_{};
  std::size_t position_ = 0;
};

constexpr PiplBytes composePipl() {
  namespace id = tesselon::identity;
  constexpr uint32_t kPropertyCount = 12;

  PiplWriter w;
  w.putU16(1);  // reserved word
  w.putU32(0);  // property list version
  w.putU32(kPropertyCount);

  w.codeRecord("kind", "eFKT");  // AEEffect
  w.pascalTextRecord("name", id::kEffectName);
  w.pascalTextRecord("catg", id::kCategory);
  w.zeroTerminatedTextRecord("8664", id::kEntryPointName);  // CodeWin64X86
  w.versionRecord("ePVR", id::kPiplVersionMajor, id::kPiplVersionMinor);
  w.versionRecord("eSVR", id::kSpecVersionMajor, id::kSpecVersionMinor);
  w.u32Record("eVER", id::kVersion);
  w.u16Record("eINF", 0);  // no information flags
  w.u32Record("eGLO", static_cast<uint32_t>(id::kOutFlags));
  w.u32Record("eGL2", static_cast<uint32_t>(id::kOutFlags2));
  w.pascalTextRecord("eMNA", id::kMatchName);
  w.u32Record("aeFL", 0);  // reserved

  if (w.position() != kPiplSize) throw std::length_error("PiPL shorter than its fixed size");
  return w.bytes();
}

inline constexpr PiplBytes kPiplBytes = composePipl();

}  // namespace tesselon::pipl
