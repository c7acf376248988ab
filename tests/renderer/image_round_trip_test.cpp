// Images written and read back through every format and depth the renderer claims.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <vector>

#include "renderer/image_io/image_reader.h"
#include "renderer/image_io/image_writer.h"
#include "renderer/image_io/jpeg_structure.h"
#include "tests/renderer/image_fixtures.h"

namespace tesselon {
namespace {

using testing::ScratchFolder;

// One trip: the extension of file picks the format, and read is the depth expected back, which
// equals written in every case below.
struct RoundTrip {
  const char* file;
  ImageDepth written;
  ImageDepth read;
};

// Float pixels inside 0..1 with alpha 1, which every float format keeps exactly.
Image opaqueFloat(int32_t width, int32_t height) {
  Image image(width, height, ImageDepth::Float);
  auto pixels = image.pixels<PF_PixelFloat>();
  // At 8 x 8 the green values are multiples of 1/64 and the blue ones of 1/128. Binary fractions
  // like these need no rounding, even in a half float.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = {1.0f, float(i) / 64.0f, 0.5f, 1.0f - float(i) / 128.0f};
  return image;
}

TEST(ImageRoundTrip, EveryDepthComesBackExactlyWhereTheFormatHoldsIt) {
  const RoundTrip cases[] = {
      {"a.png", ImageDepth::Bits8, ImageDepth::Bits8},     {"a.png", ImageDepth::Bits16, ImageDepth::Bits16},
      {"a.tif", ImageDepth::Bits8, ImageDepth::Bits8},     {"a.tif", ImageDepth::Bits16, ImageDepth::Bits16},
      {"a.tif", ImageDepth::Float, ImageDepth::Float},     {"a.exr", ImageDepth::Float, ImageDepth::Float},
      {"a.tiff", ImageDepth::Bits16, ImageDepth::Bits16},
  };
  for (const RoundTrip& c : cases) {
    // A new folder for each case, because the cases reuse file names and an earlier file could
    // hide a failed write.
    ScratchFolder folder;
    // OpenEXR by convention stores colour multiplied by alpha. variedImage has pixels with alpha 0
    // and a colour, which that would lose, and fractional alphas, which it could round. With alpha
    // 1 the multiplication changes nothing.
    const Image image = c.written == ImageDepth::Float && std::string(c.file) == "a.exr"
                            ? opaqueFloat(8, 8)
                            : testing::variedImage(c.written, 8, 8);
    ASSERT_TRUE(writeImage(image, folder / c.file)) << c.file;
    Expected<Image> back = readImage(folder / c.file);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value().depth(), c.read) << c.file;
    EXPECT_TRUE(testing::samePixels(back.value(), image)) << c.file << " " << depthName(c.written);
  }
}

// A file without alpha is opaque, a grey file is RGB.
TEST(ImageRoundTrip, GreyAndAlphalessFilesBecomeOpaqueRgb) {
  ScratchFolder folder;
  const uint8_t grey[4] = {0, 100, 200, 255};
  OIIO::ImageSpec greySpec(2, 2, 1, OIIO::TypeDesc::UINT8);
  testing::writeRaw(folder / "grey.png", greySpec, grey, OIIO::TypeDesc::UINT8);
  const uint8_t rgb[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  OIIO::ImageSpec rgbSpec(2, 2, 3, OIIO::TypeDesc::UINT8);
  testing::writeRaw(folder / "rgb.png", rgbSpec, rgb, OIIO::TypeDesc::UINT8);

  Expected<Image> g = readImage(folder / "grey.png");
  ASSERT_TRUE(g) << g.error();
  // Pixels list alpha first. The second grey value, 100, fills all three colours, and the missing
  // alpha becomes 255.
  EXPECT_EQ(g.value().at<PF_Pixel8>(1, 0), (PF_Pixel8{255, 100, 100, 100}));
  Expected<Image> c = readImage(folder / "rgb.png");
  ASSERT_TRUE(c) << c.error();
  // Pixel (1, 1) is the fourth in row order, so its colour is the last three bytes of rgb.
  EXPECT_EQ(c.value().at<PF_Pixel8>(1, 1), (PF_Pixel8{255, 100, 110, 120}));
}

TEST(JpegEndsEarly, TellsACutJpegFromAWholeOne) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits8, 32, 32), folder / "whole.jpg"));
  const std::vector<uint8_t> bytes = testing::readBytes(folder / "whole.jpg");
  // Losing the last 40 bytes takes away the two-byte end marker and some of the data before it.
  testing::writeBytes(folder / "cut.jpg", std::vector<uint8_t>(bytes.begin(), bytes.end() - 40));
  std::vector<uint8_t> trailing = bytes;
  trailing.insert(trailing.end(), 100, 0x33);  // data after the end marker is not examined
  testing::writeBytes(folder / "trailing.jpg", trailing);
  ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits8, 4, 4), folder / "other.png"));

  // False means only that no early end was found. A PNG and a missing file also answer false, so a
  // caller has to detect those in another way.
  EXPECT_FALSE(jpegEndsEarly(folder / "whole.jpg"));
  EXPECT_TRUE(jpegEndsEarly(folder / "cut.jpg"));
  EXPECT_FALSE(jpegEndsEarly(folder / "trailing.jpg"));
  EXPECT_FALSE(jpegEndsEarly(folder / "other.png"));
  EXPECT_FALSE(jpegEndsEarly(folder / "missing.jpg"));

  // The reader has to refuse the cut file as a whole, not hand back the part of the picture that
  // could be decoded.
  Expected<Image> cut = readImage(folder / "cut.jpg");
  ASSERT_FALSE(cut);
  EXPECT_NE(cut.error().find("corrupt or truncated"), std::string::npos) << cut.error();
}

}  // namespace
}  // namespace tesselon
