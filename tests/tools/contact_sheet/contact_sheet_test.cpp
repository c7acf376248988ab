#include "tools/contact_sheet/contact_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/support/image_fixtures.h"
#include "tools/contact_sheet/bitmap_font.h"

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

// Transparency shows as a checkerboard that no colour can hide: over a transparent image the
// cell holds two values far apart, so that an opaque image of any one grey, the one between
// them included, looks different from it.
TEST(ContactSheet, TransparencyShowsAsACheckerboardNoGreyCanHide) {
  Image clear(32, 32, ImageDepth::Bits8);
  const ContactSheetItem items[] = {{&clear, ""}};
  Expected<Image> sheet = buildContactSheet(items, ContactSheetLayout{32, 32, 1, ImageDepth::Bits8});
  ASSERT_TRUE(sheet) << sheet.error();
  // Every grey lies at least 0.4 of full from some pixel of the cell, in some channel.
  for (int grey = 0; grey <= 255; ++grey) {
    int farthest = 0;
    for (int32_t y = 12; y < 12 + 32; ++y) {
      for (int32_t x = 12; x < 12 + 32; ++x) {
        const PF_Pixel8 p = sheet.value().at<PF_Pixel8>(x, y);
        farthest = std::max({farthest, std::abs(p.red - grey), std::abs(p.green - grey), std::abs(p.blue - grey)});
      }
    }
    EXPECT_GE(farthest, 102) << grey;
  }
}

// Labels are drawn with descenders: only g, j, p, q and y reach below the baseline, and "p" is
// not "P" moved down.
TEST(ContactSheet, LabelsHaveDescenders) {
  auto inkBelowBaseline = [](const std::string& text) {
    Image canvas(textWidth(text, 1) + 2, kGlyphHeight + 2, ImageDepth::Bits8);
    drawText(canvas, 1, 1, text, 1, PF_PixelFloat{1, 1, 1, 1});
    bool below = false, any = false;
    for (int32_t y = 0; y < canvas.height(); ++y) {
      for (int32_t x = 0; x < canvas.width(); ++x) {
        const bool ink = canvas.at<PF_Pixel8>(x, y).alpha != 0;
        any = any || ink;
        below = below || (ink && y > 1 + kGlyphBaseline);
      }
    }
    EXPECT_TRUE(any || text == " ") << '"' << text << "\" draws nothing";
    return below;
  };
  for (char c = ' '; c <= '~'; ++c) {
    const std::string text(1, c);
    EXPECT_EQ(inkBelowBaseline(text), std::string("gjpqy").find(c) != std::string::npos) << text;
  }
  Image p(5, kGlyphHeight, ImageDepth::Bits8), capital(5, kGlyphHeight, ImageDepth::Bits8);
  drawText(p, 0, 0, "p", 1, PF_PixelFloat{1, 1, 1, 1});
  drawText(capital, 0, 0, "P", 1, PF_PixelFloat{1, 1, 1, 1});
  EXPECT_FALSE(testing::samePixels(p, capital));
}

}  // namespace
}  // namespace tesselon
