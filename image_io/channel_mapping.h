#pragma once
// Channel value conversions between the host's ranges (8-bit full 255, 16-bit full
// 32768, float full 1.0) and between the host's 16-bit range and a 16-bit file's
// 0 to 65535.
//
// The 16-bit file mapping rounds both ways so that 0 ↔ 0, 32768 ↔ 65535, and every
// host value survives host → file → host unchanged: a host step is about two file
// steps, so fileFromHost16 lands within a quarter of a host step of the value and
// hostFromFile16 rounds it back. (file → host → file cannot be exact: 65536 values
// meet 32769.)
#include <cmath>
#include <cstdint>
#include <limits>

#include "host_interface/pf_constants.h"

namespace tesselon {

inline constexpr uint32_t kHostFull8 = PF_MAX_CHAN8;
inline constexpr uint32_t kHostFull16 = PF_MAX_CHAN16;
inline constexpr uint32_t kFileFull16 = 65535;

// round(file × 32768 / 65535); no value falls on a half, 65535 being odd.
constexpr uint16_t hostFromFile16(uint16_t file) {
  return uint16_t((uint32_t(file) * kHostFull16 + kFileFull16 / 2) / kFileFull16);
}

// round(host × 65535 / 32768); values above the host's full scale count as full.
constexpr uint16_t fileFromHost16(uint16_t host) {
  const uint32_t h = host > kHostFull16 ? kHostFull16 : host;
  return uint16_t((h * kFileFull16 + kHostFull16 / 2) / kHostFull16);
}

constexpr uint16_t host16From8(uint8_t v) { return uint16_t((uint32_t(v) * kHostFull16 + kHostFull8 / 2) / kHostFull8); }

constexpr uint8_t host8From16(uint16_t v) {
  const uint32_t h = v > kHostFull16 ? kHostFull16 : v;
  return uint8_t((h * kHostFull8 + kHostFull16 / 2) / kHostFull16);
}

constexpr float floatFrom8(uint8_t v) { return float(v) / float(kHostFull8); }
constexpr float floatFrom16(uint16_t v) { return float(v) / float(kHostFull16); }

// Clamped to 0..full and rounded; NaN becomes 0.
inline uint32_t quantizeUnit(float v, uint32_t full) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return full;
  return uint32_t(v * float(full) + 0.5f);
}

inline uint8_t host8FromFloat(float v) { return uint8_t(quantizeUnit(v, kHostFull8)); }
inline uint16_t host16FromFloat(float v) { return uint16_t(quantizeUnit(v, kHostFull16)); }
inline uint16_t file16FromFloat(float v) { return uint16_t(quantizeUnit(v, kFileFull16)); }

// Float colour stored premultiplied (OpenEXR, associated-alpha TIFF) against the host's
// straight colour. Only an alpha that is a normal positive number divides and multiplies:
// at alpha 0, negative or denormal (below 1.2e-38) the colour is passed on as stored both
// ways, so that light at alpha 0 (glow) and negative alpha come back as they were and no
// division by a vanishing alpha makes inf. A finite result past the largest float is held at
// it, so no finite value becomes inf or NaN.
inline bool dividesColour(float alpha) { return alpha >= std::numeric_limits<float>::min(); }

inline float heldFinite(float result, float from) {
  if (std::isfinite(result) || !std::isfinite(from)) return result;
  return std::copysign(std::numeric_limits<float>::max(), result);
}

inline float straightFromPremultiplied(float colour, float alpha) {
  return dividesColour(alpha) ? heldFinite(colour / alpha, colour) : colour;
}

inline float premultipliedFromStraight(float colour, float alpha) {
  return dividesColour(alpha) && std::isfinite(alpha) ? heldFinite(colour * alpha, colour) : colour;
}

}  // namespace tesselon
