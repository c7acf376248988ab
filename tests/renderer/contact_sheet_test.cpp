#include "tools/contact_sheet/contact_sheet.h"

#include <gtest/gtest.h>

#include "tests/renderer/image_fixtures.h"

namespace tesselon {
namespace {

TEST(ContactSheet, RefusesWhatCannotBeLaidOut) {
  const Image image = testing::variedImage(ImageDepth::Bits8, 8, 8);
  const Image empty;
  const ContactSheetItem good[] = {{&image, "a"}};
  const ContactSheetItem none[] = {{nullptr, "missing"}};
  const ContactSheetItem hollow[] = {{&empty, "hollow"}};
  EXPECT_FALSE(buildContactSheet({}));
  EXPECT_FALSE(buildContactSheet(none));
  EXPECT_FALSE(buildContactSheet(hollow));
  EXPECT_FALSE(buildContactSheet(good, ContactSheetLayout{15, 100, 0, ImageDepth::Bits8}));
  EXPECT_FALSE(buildContactSheet(good, ContactSheetLayout{100, 4097, 0, ImageDepth::Bits8}));
  std::vector<ContactSheetItem> many(2000, ContactSheetItem{&image, "x"});
  EXPECT_FALSE(buildContactSheet(many, ContactSheetLayout{4096, 4096, 0, ImageDepth::Bits8}));
}

// Cells of equal size in a grid, each image fitted into its cell, the sheet opaque, and the
// label written in the strip below each cell.
TEST(ContactSheet, LaysImagesOutInAnOpaqueLabelledGrid) {
  Image red(40, 20, ImageDepth::Bits8);
  for (PF_Pixel8& p : red.pixels<PF_Pixel8>()) p = {255, 255, 0, 0};
  Image clear(20, 40, ImageDepth::Bits8);  // transparent: the checkerboard shows through
  const ContactSheetItem items[] = {{&red, "red"}, {&clear, "clear"}, {&red, "again"}};
  Expected<Image> sheet = buildContactSheet(items, ContactSheetLayout{64, 32, 2, ImageDepth::Bits8});
  ASSERT_TRUE(sheet) << sheet.error();
  const Image& s = sheet.value();
  const Image blank = buildContactSheet(std::span<const ContactSheetItem>(items, 1),
                                        ContactSheetLayout{64, 32, 2, ImageDepth::Bits8})
                          .value();
  EXPECT_GT(s.height(), blank.height());  // two rows against one
  EXPECT_GT(s.width(), 2 * 64);

  int redPixels = 0, nonOpaque = 0;
  for (const PF_Pixel8& p : s.pixels<PF_Pixel8>()) {
    redPixels += p == PF_Pixel8{255, 255, 0, 0};
    nonOpaque += p.alpha != 255;
  }
  EXPECT_EQ(nonOpaque, 0);
  EXPECT_EQ(redPixels, 2 * 64 * 32);  // two images of 2:1 filling their 64 × 32 cells

  // Labels differ, so the strips under the first and the second cell differ.
  const int32_t stripTop = 12 + 32 + 2;
  bool labelsDiffer = false;
  for (int32_t y = stripTop; y < stripTop + 14 && !labelsDiffer; ++y) {
    for (int32_t x = 0; x < 64 && !labelsDiffer; ++x) labelsDiffer = !(s.at<PF_Pixel8>(12 + x, y) == s.at<PF_Pixel8>(12 + 64 + 12 + x, y));
  }
  EXPECT_TRUE(labelsDiffer);
}

}  // namespace
}  // namespace tesselon
