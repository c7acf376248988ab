#pragma once
// One picture from several: each image shrunk into a cell of a grid, laid over a checkerboard of
// near black and pale pink so that transparency shows, with its label written under it.
#include <cstdint>
#include <span>
#include <string>

#include "image_io/expected.h"
#include "image_io/image.h"

namespace tesselon {

struct ContactSheetItem {
  const Image* image = nullptr;
  std::string label;  // cut short with "..." when wider than the cell
};

struct ContactSheetLayout {
  int32_t cellWidth = 480;  // each image is fitted into this box, keeping its proportions
  int32_t cellHeight = 270;
  int32_t columns = 0;  // 0: as many as make the grid nearest to square
  ImageDepth depth = ImageDepth::Bits8;
};

// The sheet is opaque. Errors: no items, an item without pixels, a cell size outside
// 16..4096, or a sheet beyond the default pixel limit.
Expected<Image> buildContactSheet(std::span<const ContactSheetItem> items, const ContactSheetLayout& layout = {});

}  // namespace tesselon
