/*
 * Composes one opaque picture from several, each scaled into a grid cell over a checkerboard with
 * its label centred below. buildContactSheet checks the items and the layout first, sizes the grid
 * with gridFor, and only then allocates the sheet. For each item in turn, fitInto chooses a box
 * inside the cell, placeImage blends the pixels into it, and the label is drawn on the grey ground
 * beneath. All blending is done in float, and the finished sheet is converted to the requested
 * depth once, at the end.
 */
#include "tools/contact_sheet/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "tools/contact_sheet/bitmap_font.h"
#include "image_io/image_convert.h"
#include "image_io/image_limits.h"
#include "image_io/image_resample.h"

namespace tesselon {
namespace {

constexpr int32_t kMargin = 12;
constexpr int32_t kTextScale = 2;
// 9 font rows at scale 2 plus 10 spare pixels make a strip 28 pixels high under each cell.
constexpr int32_t kLabelHeight = kGlyphHeight * kTextScale + 10;
constexpr int32_t kCheckerSquare = 8;
constexpr int32_t kMinCell = 16;
constexpr int32_t kMaxCell = 4096;
constexpr float kSheetGrey = 0.12f;
// Near black and a pale pink: any grey differs from one of the two by 0.4 at least, so that no
// render's grey (a shrunk mid-grey tile, say) passes for the transparency around it, and the tint
// tells it from a black and white checkerboard in the picture itself.
constexpr PF_PixelFloat kCheckerDark = {1.0f, 0.10f, 0.10f, 0.10f};
constexpr PF_PixelFloat kCheckerLight = {1.0f, 0.92f, 0.78f, 0.92f};
constexpr PF_PixelFloat kLabelColour = {1.0f, 0.92f, 0.92f, 0.92f};

// The pixel sizes are 64-bit so that they can be held against the pixel limit before they are
// narrowed for the Image.
struct Grid {
  int32_t columns, rows;
  int64_t width, height;
};

Grid gridFor(std::size_t count, const ContactSheetLayout& layout) {
  // The count must not be 0, or columns would be 0 and the next division would fail. Five items
  // with columns 0 give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows; asking for more columns
  // than items leaves no empty ones.
  const int64_t columns = layout.columns > 0 ? std::min<int64_t>(layout.columns, int64_t(count))
                                             : int64_t(std::ceil(std::sqrt(double(count))));
  const int64_t rows = (int64_t(count) + columns - 1) / columns;
  return {int32_t(columns), int32_t(rows), columns * layout.cellWidth + (columns + 1) * kMargin,
          rows * (layout.cellHeight + kLabelHeight) + (rows + 1) * kMargin};
}

// The largest box of the image's proportions inside the cell.
void fitInto(const Image& image, int32_t cellWidth, int32_t cellHeight, int32_t& width, int32_t& height) {
  // Needs a height above 0, which the check for empty images in buildContactSheet ensures. A 1000
  // × 1000 image in a 480 × 270 cell first gets height 480, which is too tall, and so ends as 270
  // × 270. An image smaller than the cell is enlarged.
  const double aspect = double(image.width()) / double(image.height());
  width = cellWidth;
  height = int32_t(std::lround(cellWidth / aspect));
  if (height > cellHeight) {
    height = cellHeight;
    width = int32_t(std::lround(cellHeight * aspect));
  }
  // A very long, thin image can round to 0: 10000 × 1 in a cell 480 wide gives a height of 0.048,
  // raised here to 1.
  width = std::clamp(width, 1, cellWidth);
  height = std::clamp(height, 1, cellHeight);
}

void fill(Image& sheet, float grey) {
  for (PF_PixelFloat& p : sheet.pixels<PF_PixelFloat>()) p = {1.0f, grey, grey, grey};
}

// The shrunk image over a checkerboard, its top-left corner at (left, top).
void placeImage(Image& sheet, const Image& image, int32_t left, int32_t top, int32_t width, int32_t height) {
  const std::vector<PF_PixelFloat> shrunk = resamplePremultiplied(image, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const PF_PixelFloat& p = shrunk[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      // The squares are counted from the image's own corner, so each image starts with a dark one
      // wherever it lies on the sheet.
      const bool dark = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
      const PF_PixelFloat& checker = dark ? kCheckerDark : kCheckerLight;
      // The colours already carry their alpha, so only the checker is weighted: red 0.5 at alpha
      // 0.5 over the light square gives 0.5 + 0.92 × 0.5 = 0.96. Without the clamp, an alpha above
      // 1 would subtract the checker.
      const float showing = 1.0f - std::clamp(p.alpha, 0.0f, 1.0f);
      sheet.at<PF_PixelFloat>(left + x, top + y) = {1.0f, p.red + checker.red * showing,
                                                    p.green + checker.green * showing, p.blue + checker.blue * showing};
    }
  }
}

}  // namespace

Expected<Image> buildContactSheet(std::span<const ContactSheetItem> items, const ContactSheetLayout& layout) {
  if (items.empty()) return fail("a contact sheet needs at least one image");
  if (layout.cellWidth < kMinCell || layout.cellWidth > kMaxCell || layout.cellHeight < kMinCell ||
      layout.cellHeight > kMaxCell) {
    return fail("contact sheet cells must be " + std::to_string(kMinCell) + " to " + std::to_string(kMaxCell) +
                " pixels wide and high");
  }
  for (const ContactSheetItem& item : items) {
    if (item.image == nullptr || item.image->empty()) {
      return fail("contact sheet image \"" + item.label + "\" has no pixels");
    }
  }
  const Grid grid = gridFor(items.size(), layout);
  if (uint64_t(grid.width) * uint64_t(grid.height) > kDefaultMaxPixels) {
    return fail("a contact sheet of " + std::to_string(items.size()) + " cells would exceed " +
                std::to_string(kDefaultMaxPixels) + " pixels");
  }
  try {
    Image sheet(int32_t(grid.width), int32_t(grid.height), ImageDepth::Float);
    fill(sheet, kSheetGrey);
    for (std::size_t n = 0; n < items.size(); ++n) {
      const int32_t column = int32_t(n % std::size_t(grid.columns));
      const int32_t row = int32_t(n / std::size_t(grid.columns));
      // With the default cells and 3 columns, item 4 falls in column 1, row 1, so its left edge is
      // 12 + 492 = 504 and its top 12 + 310 = 322.
      const int32_t cellLeft = kMargin + column * (layout.cellWidth + kMargin);
      const int32_t cellTop = kMargin + row * (layout.cellHeight + kLabelHeight + kMargin);
      int32_t width = 0, height = 0;
      fitInto(*items[n].image, layout.cellWidth, layout.cellHeight, width, height);
      placeImage(sheet, *items[n].image, cellLeft + (layout.cellWidth - width) / 2,
                 cellTop + (layout.cellHeight - height) / 2, width, height);
      const std::string label = fitText(items[n].label, layout.cellWidth, kTextScale);
      // Measured on the text after fitText, so that a shortened label is centred by what is
      // actually drawn.
      const int32_t labelLeft = cellLeft + (layout.cellWidth - textWidth(label, kTextScale)) / 2;
      const int32_t labelTop = cellTop + layout.cellHeight + (kLabelHeight - kGlyphHeight * kTextScale) / 2;
      drawText(sheet, labelLeft, labelTop, label, kTextScale, kLabelColour);
    }
    return convertDepth(sheet, layout.depth);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an error value, whether in the sheet, a resampled image or the
    // conversion; other exceptions pass on to the caller.
    return fail("not enough memory for the contact sheet");
  }
}

}  // namespace tesselon
