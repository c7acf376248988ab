#pragma once
// The per-pixel kernels of a MapTiles render, in the shape of the host's
// pixel-iteration callback: (record, x, y, input pixel, output pixel) -> error number.
// The input pixel is never read; the record is only read.
#include <cstdint>

#include "engine/pixel_types.h"
#include "engine/tile_geometry.h"

namespace tesselon {

// Cut Tiles off: one sample, written by the sampler straight into the output pixel.
// One function for every depth, since it never touches pixel data itself.
int32_t plainTileKernel(void* record, int32_t x, int32_t y, void* in, void* out);

// The tile edge nearest to a pixel, as positions on a clock face.
enum class NeighbourSide : int32_t { None = 0, Right = 3, Bottom = 6, Left = 9, Top = 12 };

NeighbourSide neighbourSideOf(bool overlap, double lx, double ly);
double edgeFadeFactor(const TileMapRecord& record, double u, double v);

// Cut Tiles on: clip, fade the edge, and blend in the neighbour across the nearest edge.
int32_t cutTileKernel8(void* record, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
int32_t cutTileKernel16(void* record, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
int32_t cutTileKernelFloat(void* record, int32_t x, int32_t y, PixelFloat* in, PixelFloat* out);

}  // namespace tesselon
