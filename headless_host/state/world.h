#pragma once
// An image of the headless host: owns its pixel memory and the host record that describes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "headless_host/state/pixel_format.h"
#include "headless_host/state/rect.h"
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

struct WorldOptions {
  int32_t rowPadding = 0;  // extra bytes at the end of every row (rowbytes = width * pixel size + padding)
  int32_t originX = 0;     // origin_x / origin_y of the record
  int32_t originY = 0;
  std::optional<Rect> extentHint;  // default: the whole world (0, 0, width, height)
};

class World {
 public:
  // Pixels start transparent black; padding bytes hold kPaddingByte so that stray writes show.
  World(PixelDepth depth, int32_t width, int32_t height, WorldOptions options = {});
  // A world over pixels that someone else owns and that outlive it, rows rowBytes apart: nothing
  // is cleared or copied. For an input layer, which a plug-in reads and never writes.
  static World borrowing(PixelDepth depth, int32_t width, int32_t height, int32_t rowBytes, std::byte* pixels);
  World(World&& other) noexcept;
  World& operator=(World&& other) noexcept;
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() = default;

  static constexpr std::byte kPaddingByte{0xA5};

  PixelDepth depth() const { return depth_; }
  int32_t width() const { return record_.width; }
  int32_t height() const { return record_.height; }
  int32_t rowBytes() const { return record_.rowbytes; }
  Rect bounds() const { return Rect{0, 0, width(), height()}; }

  // The host record handed to the plug-in. Its address changes when the World is moved.
  PF_EffectWorld* record() { return &record_; }
  const PF_EffectWorld* record() const { return &record_; }

  void setOrigin(int32_t x, int32_t y);

  // Typed access; the depth must match (checked with assert). (x, y) must lie inside.
  PF_Pixel& pixel8(int32_t x, int32_t y);
  PF_Pixel16& pixel16(int32_t x, int32_t y);
  PF_PixelFloat& pixelFloat(int32_t x, int32_t y);
  const PF_Pixel& pixel8(int32_t x, int32_t y) const;
  const PF_Pixel16& pixel16(int32_t x, int32_t y) const;
  const PF_PixelFloat& pixelFloat(int32_t x, int32_t y) const;

  std::byte* row(int32_t y);
  const std::byte* row(int32_t y) const;
  std::span<const std::byte> bytes() const { return {pixels_, storageBytes_}; }

  // True when no padding byte of any row has been written since the world was made.
  bool paddingUntouched() const;
  // True when both worlds have the same depth and size and equal pixels (padding ignored).
  bool samePixels(const World& other) const;

  // The rectangle the world covers in layer coordinates: its bounds moved to its origin,
  // held at the int32 limits where origin + size would pass them.
  Rect layerBounds() const;

 private:
  struct FreeStorage {
    void operator()(std::byte* bytes) const { std::free(bytes); }
  };

  PixelDepth depth_;
  // From calloc: a large world comes as fresh zero pages from the system, cleared when first
  // touched on whichever thread writes it, instead of in one pass here on the calling thread.
  std::unique_ptr<std::byte[], FreeStorage> storage_;
  std::byte* pixels_ = nullptr;  // storage_'s, or the borrowed pixels
  std::size_t storageBytes_ = 0;
  PF_EffectWorld record_{};
};

}  // namespace tesselon::headless
