/*
 * Translates a pixel depth into sizes, host format codes, bit counts and names, and keeps it in
 * world records. markWorldDepth writes the code from pixelFormatOf and depthOfWorld reads it back
 * through depthOfFormat, so those two mappings must stay inverse to each other.
 */
#include "headless_host/state/pixel_format.h"

namespace tesselon::headless {

size_t bytesPerPixel(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::Eight: return sizeof(PF_Pixel);
    case PixelDepth::Sixteen: return sizeof(PF_Pixel16);
    case PixelDepth::Float: return sizeof(PF_PixelFloat);
  }
  // Reached only by a value outside the enumeration.
  return sizeof(PF_Pixel);
}

PF_PixelFormat pixelFormatOf(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::Eight: return PF_PixelFormat_ARGB32;
    case PixelDepth::Sixteen: return PF_PixelFormat_ARGB64;
    case PixelDepth::Float: return PF_PixelFormat_ARGB128;
  }
  return PF_PixelFormat_INVALID;
}

std::optional<PixelDepth> depthOfFormat(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB32: return PixelDepth::Eight;
    case PF_PixelFormat_ARGB64: return PixelDepth::Sixteen;
    case PF_PixelFormat_ARGB128: return PixelDepth::Float;
    default: return std::nullopt;
  }
}

std::optional<PixelDepth> depthOfWorld(const PF_EffectWorld* world) {
  if (world == nullptr) return std::nullopt;
  return depthOfFormat(world->reserved_long3);
}

void markWorldDepth(PF_EffectWorld& world, PixelDepth depth) {
  world.reserved_long3 = pixelFormatOf(depth);
  // The flag is set for 16-bit and float alike, so it cannot tell them apart; the format code
  // does. Other flag bits are kept, so a caller must initialise world_flags before this call.
  if (depth == PixelDepth::Eight) {
    world.world_flags &= ~PF_WorldFlag_DEEP;
  } else {
    world.world_flags |= PF_WorldFlag_DEEP;
  }
}

A_short bitDepthOf(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::Eight: return 8;
    case PixelDepth::Sixteen: return 16;
    case PixelDepth::Float: return 32;
  }
  return 8;
}

const char* depthName(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::Eight: return "8-bit";
    case PixelDepth::Sixteen: return "16-bit";
    case PixelDepth::Float: return "float";
  }
  return "?";
}

}  // namespace tesselon::headless
