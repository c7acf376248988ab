#pragma once
// Pixel format codes: four ASCII letters, the first in the lowest byte, so the bytes in
// memory spell the code. Values other than these four can arrive from a host.
#include <cstdint>

#include "host_interface/ae_effect.h"

namespace tesselon {

enum class PixelFormat : uint32_t {
  Argb = 0x62677261,  // "argb": 8-bit
  Ae16 = 0x36316561,  // "ae16": 16-bit
  Ae32 = 0x32336561,  // "ae32": float
  Badf = 0x66646162,  // "badf": not known
};

static_assert(static_cast<PF_PixelFormat>(PixelFormat::Argb) == PF_PixelFormat_ARGB32);
static_assert(static_cast<PF_PixelFormat>(PixelFormat::Ae16) == PF_PixelFormat_ARGB64);
static_assert(static_cast<PF_PixelFormat>(PixelFormat::Ae32) == PF_PixelFormat_ARGB128);
static_assert(static_cast<PF_PixelFormat>(PixelFormat::Badf) == PF_PixelFormat_INVALID);

}  // namespace tesselon
