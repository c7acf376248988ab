/*
 * Supplies the input that the benchmarks share: tile settings and labels for each kind of tile
 * work, repeatable noise frames, and the engine inputs built from them. sharedNoiseFrame calls
 * makeNoiseFrame on the first request for a depth and size, then keeps the frame in a static map
 * until the program ends. renderInputsOf joins a frame's dimensions and record to the values from
 * tileSettingOf.
 */
#include "bench/bench_frames.h"

#include <map>
#include <tuple>

#include "plugin/render_inputs.h"


namespace tesselon::bench {

EffectValues tileSettingOf(TileWork work) {
  // Scales, Tile Size 10 %, Rotation 30 degrees, Cut Tiles.
  switch (work) {
    case TileWork::Plain:
      return {100.0, 100.0, 10.0, 30.0, false};
    case TileWork::CutNoOverlap:
      // sqrt(0.5^2 + 0.5^2) < 1: no neighbour overlap.
      return {50.0, 50.0, 10.0, 30.0, true};
    case TileWork::CutOverlap:
      // At full scale the same sum is sqrt(1^2 + 1^2), about 1.41, which is above 1, so neighbours
      // overlap.
      return {100.0, 100.0, 10.0, 30.0, true};
  }
  return {};
}

const char* tileWorkName(TileWork work) {
  switch (work) {
    case TileWork::Plain:
      return "plain";
    case TileWork::CutNoOverlap:
      return "cut";
    case TileWork::CutOverlap:
      return "cut+overlap";
  }
  return "?";
}

const char* tileWorkTitle(TileWork work) {
  switch (work) {
    case TileWork::Plain:
      return "Plain";
    case TileWork::CutNoOverlap:
      return "Cut, overlap off";
    case TileWork::CutOverlap:
      return "Cut, overlap on";
  }
  return "?";
}

std::string sizeName(FrameSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

const char* depthLabel(headless::PixelDepth depth) {
  switch (depth) {
    case headless::PixelDepth::Eight:
      return "8";
    case headless::PixelDepth::Sixteen:
      return "16";
    case headless::PixelDepth::Float:
      return "float";
  }
  return "?";
}

namespace {

// A small integer hash: deterministic noise without a random-number engine.
uint32_t hashOf(uint32_t x, uint32_t y, uint32_t channel) {
  // Unsigned products wrap modulo 2^32, so overflow is well defined and the noise is the same on
  // every run.
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ channel * 0xC2B2AE3Du;
  // The shifts fold high bits into the low ones, which matters because makeNoiseFrame keeps only
  // the low 16 bits.
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

}  // namespace

headless::World makeNoiseFrame(headless::PixelDepth depth, FrameSize size) {
  headless::World world(depth, size.width, size.height);
  for (int32_t y = 0; y < size.height; ++y) {
    for (int32_t x = 0; x < size.width; ++x) {
      const auto ux = static_cast<uint32_t>(x);
      const auto uy = static_cast<uint32_t>(y);
      const uint32_t r = hashOf(ux, uy, 1) & 0xFFFF, g = hashOf(ux, uy, 2) & 0xFFFF, b = hashOf(ux, uy, 3) & 0xFFFF;
      switch (depth) {
        case headless::PixelDepth::Eight:
          // The top 8 of the 16 bits are kept: 0xABCD becomes 0xAB, or 171.
          world.pixel8(x, y) = PF_Pixel{255, static_cast<A_u_char>(r >> 8), static_cast<A_u_char>(g >> 8),
                                        static_cast<A_u_char>(b >> 8)};
          break;
        case headless::PixelDepth::Sixteen:
          // Full scale is 32768 here, not 65535; halving the 16-bit value gives at most 32767, so
          // colours stay in range.
          world.pixel16(x, y) = PF_Pixel16{32768, static_cast<A_u_short>(r >> 1), static_cast<A_u_short>(g >> 1),
                                           static_cast<A_u_short>(b >> 1)};
          break;
        case headless::PixelDepth::Float:
          // Dividing by 65535 maps 0 to 0.0 and 65535 to exactly 1.0.
          world.pixelFloat(x, y) = PF_PixelFloat{1.0f, static_cast<float>(r) / 65535.0f,
                                                 static_cast<float>(g) / 65535.0f, static_cast<float>(b) / 65535.0f};
          break;
      }
    }
  }
  return world;
}

headless::World& sharedNoiseFrame(headless::PixelDepth depth, FrameSize size) {
  static std::map<std::tuple<headless::PixelDepth, int32_t, int32_t>, headless::World> frames;
  const auto key = std::make_tuple(depth, size.width, size.height);
  auto found = frames.find(key);
  // Inserting into a std::map leaves references to its other elements valid, so frames handed out
  // earlier stay usable. Callers get the stored frame itself, and a write through the reference
  // would change the input of later benchmarks.
  if (found == frames.end()) found = frames.emplace(key, makeNoiseFrame(depth, size)).first;
  return found->second;
}

TileRenderInputs renderInputsOf(TileWork work, const headless::World& input, bool highQuality) {
  // What the plug-in gathers for a smart render of the whole frame at full resolution.
  PF_InData in{};
  in.downsample_x = in.downsample_y = in.pixel_aspect_ratio = PF_RationalScale{1, 1};
  in.width = input.width();
  in.height = input.height();
  // This calls the overload that takes a PF_InData, with the input's record passed for both world
  // arguments.
  return renderInputsOf(in, *input.record(), *input.record(), tileSettingOf(work), true,
                        highQuality);
}

}  // namespace tesselon::bench
