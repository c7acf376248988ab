// Images written and read back through every format and depth the renderer claims.
#include <gtest/gtest.h>

#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "image_io/channel_mapping.h"
#include "image_io/image_reader.h"
#include "image_io/image_writer.h"
#include "image_io/jpeg_structure.h"
#include "tests/support/image_fixtures.h"

namespace tesselon {
namespace {

using testing::ScratchFolder;

struct RoundTrip {
  const char* file;
  ImageDepth written;
  ImageDepth read;
};

// Float pixels inside 0..1 with alpha 1, which every float format keeps exactly.
Image opaqueFloat(int32_t width, int32_t height) {
  Image image(width, height, ImageDepth::Float);
  auto pixels = image.pixels<PF_PixelFloat>();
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
    ScratchFolder folder;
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

// Files large enough that their values, read into the image's own memory, are widened into its
// pixels in many waves: each layout's pixels come out as the file holds them, every one in its
// place (three and four channels, grey and alpha, 8 and 16 bits, half and float, straight and
// premultiplied alpha).
TEST(ImageRead, LargeFilesOfEveryLayoutComeOutPixelForPixel) {
  ScratchFolder folder;
  constexpr int32_t kWidth = 301, kHeight = 211;
  constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;
  auto value = [](std::size_t pixel, int channel) { return uint32_t(pixel * 2654435761u >> 7) + uint32_t(channel) * 977u; };

  {  // float RGB, no alpha: opaque
    std::vector<float> rgb(kPixels * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = float(value(i / 3, int(i % 3)) % 4096) / 1024.0f - 1.0f;
    testing::writeRaw(folder / "rgb.exr", OIIO::ImageSpec(kWidth, kHeight, 3, OIIO::TypeDesc::FLOAT), rgb.data(),
                      OIIO::TypeDesc::FLOAT);
    Expected<Image> back = readImage(folder / "rgb.exr");
    ASSERT_TRUE(back) << back.error();
    auto pixels = back.value().pixels<PF_PixelFloat>();
    for (std::size_t k = 0; k < kPixels; ++k) {
      ASSERT_EQ(pixels[k], (PF_PixelFloat{1.0f, rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]})) << "pixel " << k;
    }
  }
  {  // half RGBA, premultiplied as OpenEXR holds it
    std::vector<Imath::half> rgba(kPixels * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = Imath::half(float(value(i / 4, int(i % 4)) % 2048) / 1024.0f);
    testing::writeRaw(folder / "rgba.exr", OIIO::ImageSpec(kWidth, kHeight, 4, OIIO::TypeDesc::HALF), rgba.data(),
                      OIIO::TypeDesc::HALF);
    Expected<Image> back = readImage(folder / "rgba.exr");
    ASSERT_TRUE(back) << back.error();
    auto pixels = back.value().pixels<PF_PixelFloat>();
    for (std::size_t k = 0; k < kPixels; ++k) {
      const float a = rgba[4 * k + 3];
      const PF_PixelFloat expected{a, straightFromPremultiplied(rgba[4 * k], a),
                                   straightFromPremultiplied(rgba[4 * k + 1], a),
                                   straightFromPremultiplied(rgba[4 * k + 2], a)};
      ASSERT_EQ(pixels[k], expected) << "pixel " << k;
    }
  }
  {  // 8-bit RGB PNG, and 8-bit RGBA TIFF with straight alpha
    std::vector<uint8_t> rgba(kPixels * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(value(i / 4, int(i % 4)));
    std::vector<uint8_t> rgb(kPixels * 3);
    for (std::size_t k = 0; k < kPixels; ++k) std::copy_n(rgba.begin() + std::ptrdiff_t(4 * k), 3, rgb.begin() + std::ptrdiff_t(3 * k));
    testing::writeRaw(folder / "rgb.png", OIIO::ImageSpec(kWidth, kHeight, 3, OIIO::TypeDesc::UINT8), rgb.data(),
                      OIIO::TypeDesc::UINT8);
    OIIO::ImageSpec straight(kWidth, kHeight, 4, OIIO::TypeDesc::UINT8);
    straight.attribute("oiio:UnassociatedAlpha", 1);
    testing::writeRaw(folder / "rgba.tif", straight, rgba.data(), OIIO::TypeDesc::UINT8);
    Expected<Image> png = readImage(folder / "rgb.png");
    Expected<Image> tif = readImage(folder / "rgba.tif");
    ASSERT_TRUE(png) << png.error();
    ASSERT_TRUE(tif) << tif.error();
    for (std::size_t k = 0; k < kPixels; ++k) {
      const uint8_t* p = rgba.data() + 4 * k;
      ASSERT_EQ(png.value().pixels<PF_Pixel8>()[k], (PF_Pixel8{255, p[0], p[1], p[2]})) << "PNG pixel " << k;
      ASSERT_EQ(tif.value().pixels<PF_Pixel8>()[k], (PF_Pixel8{p[3], p[0], p[1], p[2]})) << "TIFF pixel " << k;
    }
  }
  {  // 16-bit grey and alpha
    std::vector<uint16_t> greyAlpha(kPixels * 2);
    for (std::size_t i = 0; i < greyAlpha.size(); ++i) greyAlpha[i] = uint16_t(value(i / 2, int(i % 2)));
    OIIO::ImageSpec header(kWidth, kHeight, 2, OIIO::TypeDesc::UINT16);
    header.alpha_channel = 1;
    header.attribute("oiio:UnassociatedAlpha", 1);
    testing::writeRaw(folder / "grey.png", header, greyAlpha.data(), OIIO::TypeDesc::UINT16);
    Expected<Image> back = readImage(folder / "grey.png");
    ASSERT_TRUE(back) << back.error();
    auto pixels = back.value().pixels<PF_Pixel16>();
    for (std::size_t k = 0; k < kPixels; ++k) {
      const uint16_t g = hostFromFile16(greyAlpha[2 * k]);
      ASSERT_EQ(pixels[k], (PF_Pixel16{hostFromFile16(greyAlpha[2 * k + 1]), g, g, g})) << "pixel " << k;
    }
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
  EXPECT_EQ(g.value().at<PF_Pixel8>(1, 0), (PF_Pixel8{255, 100, 100, 100}));
  Expected<Image> c = readImage(folder / "rgb.png");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c.value().at<PF_Pixel8>(1, 1), (PF_Pixel8{255, 100, 110, 120}));
}

TEST(JpegEndsEarly, TellsACutJpegFromAWholeOne) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits8, 32, 32), folder / "whole.jpg"));
  const std::vector<uint8_t> bytes = testing::readBytes(folder / "whole.jpg");
  testing::writeBytes(folder / "cut.jpg", std::vector<uint8_t>(bytes.begin(), bytes.end() - 40));
  std::vector<uint8_t> trailing = bytes;
  trailing.insert(trailing.end(), 100, 0x33);  // data after the end marker is not examined
  testing::writeBytes(folder / "trailing.jpg", trailing);
  ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits8, 4, 4), folder / "other.png"));

  EXPECT_FALSE(jpegEndsEarly(folder / "whole.jpg"));
  EXPECT_TRUE(jpegEndsEarly(folder / "cut.jpg"));
  EXPECT_FALSE(jpegEndsEarly(folder / "trailing.jpg"));
  EXPECT_FALSE(jpegEndsEarly(folder / "other.png"));
  EXPECT_FALSE(jpegEndsEarly(folder / "missing.jpg"));

  Expected<Image> cut = readImage(folder / "cut.jpg");
  ASSERT_FALSE(cut);
  EXPECT_NE(cut.error().find("corrupt or truncated"), std::string::npos) << cut.error();
}

// A JPEG with a Photoshop segment after its start marker, holding one IPTC resource.
std::vector<uint8_t> withIptc(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& iim, uint32_t declaredSize) {
  std::vector<uint8_t> payload = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0,
                                  '8', 'B', 'I', 'M', 0x04, 0x04, 0, 0};
  for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(uint8_t(declaredSize >> shift));
  payload.insert(payload.end(), iim.begin(), iim.end());
  if (payload.size() % 2 != 0) payload.push_back(0);
  const std::size_t length = payload.size() + 2;
  std::vector<uint8_t> file(jpeg.size() + payload.size() + 4);
  std::copy(jpeg.begin(), jpeg.begin() + 2, file.begin());
  const uint8_t marker[4] = {0xFF, 0xED, uint8_t(length >> 8), uint8_t(length)};
  std::copy(std::begin(marker), std::end(marker), file.begin() + 2);
  std::copy(payload.begin(), payload.end(), file.begin() + 6);
  std::copy(jpeg.begin() + 2, jpeg.end(), file.begin() + 6 + std::ptrdiff_t(payload.size()));
  return file;
}

// IPTC records whose lengths run past their block would be read past the decoder's buffer:
// such files are refused before it sees them; whole blocks read as before. Without the
// check, the asan build reports the decoder's over-read on "a record past its segment".
TEST(JpegIptc, RecordsLongerThanTheirBlockAreRefusedBeforeDecoding) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits8, 16, 16), folder / "plain.jpg"));
  const std::vector<uint8_t> jpeg = testing::readBytes(folder / "plain.jpg");
  const std::vector<uint8_t> caption = {0x1C, 0x02, 0x78, 0x00, 0x05, 'h', 'e', 'l', 'l', 'o'};
  struct Case {
    const char* name;
    std::vector<uint8_t> iim;
    uint32_t declaredSize;  // of the resource
    bool refused;
  };
  const Case cases[] = {
      {"whole", caption, uint32_t(caption.size()), false},
      {"no records", {}, 0, false},
      {"a record past its resource", {0x1C, 0x02, 0x78, 0x00, 0x60, 'h', 'i'}, 7, true},
      {"a resource past its segment", caption, 4000, true},
      // Within its declared resource but past the segment: OpenImageIO's IPTC decoder copies
      // the 96 bytes the record declares out of a segment that ends two bytes on (a heap
      // over-read that AddressSanitizer reports were the file not refused first).
      {"a record past its segment", {0x1C, 0x02, 0x78, 0x00, 0x60, 'h', 'i'}, 4000, true},
      {"an extended length past its resource", {0x1C, 0x02, 0x78, 0x80, 0x04, 0x00, 0x01, 0x00, 0x00, 'x'}, 10, true},
      {"an extended length of too many bytes", {0x1C, 0x02, 0x78, 0x80, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 14, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = withIptc(jpeg, c.iim, c.declaredSize);
    const std::string bytes(file.begin(), file.end());
    EXPECT_EQ(jpegIptcOutgrowsItsBlock(std::string_view(bytes)), c.refused);
    testing::writeBytes(folder / "with-iptc.jpg", file);
    Expected<Image> image = readImage(folder / "with-iptc.jpg");
    EXPECT_EQ(!image, c.refused);
    if (!image) {
      EXPECT_NE(image.error().find("corrupt JPEG metadata: an IPTC record is longer than the block that holds it"),
                std::string::npos)
          << image.error();
    }
  }
  EXPECT_FALSE(jpegIptcOutgrowsItsBlock(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())));
}

// A Targa 2 file's extension area says what its alpha is: types 0 to 2 (none, undefined) and
// 3 (straight) keep the colour as stored; only type 4 holds it premultiplied.
TEST(TargaAlpha, OnlyPremultipliedAlphaDividesTheColour) {
  ScratchFolder folder;
  Image image(1, 1, ImageDepth::Bits8);
  image.at<PF_Pixel8>(0, 0) = PF_Pixel8{128, 200, 128, 64};
  ASSERT_TRUE(writeImage(image, folder / "straight.tga"));
  std::vector<uint8_t> bytes = testing::readBytes(folder / "straight.tga");
  ASSERT_GE(bytes.size(), 26u);
  const std::size_t footer = bytes.size() - 26;
  const uint32_t extension = uint32_t(bytes[footer]) | uint32_t(bytes[footer + 1]) << 8 |
                             uint32_t(bytes[footer + 2]) << 16 | uint32_t(bytes[footer + 3]) << 24;
  ASSERT_GT(extension, 0u) << "no extension area";
  ASSERT_LT(std::size_t(extension) + 494, footer);
  for (const uint8_t type : {0, 1, 2, 3}) {
    SCOPED_TRACE(int(type));
    bytes[extension + 494] = type;
    testing::writeBytes(folder / "typed.tga", bytes);
    Expected<Image> back = readImage(folder / "typed.tga");
    ASSERT_TRUE(back) << back.error();
    const PF_Pixel8 p = back.value().at<PF_Pixel8>(0, 0);
    EXPECT_EQ(p.red, 200);
    EXPECT_EQ(p.green, 128);
    EXPECT_EQ(p.blue, 64);
  }
}

}  // namespace
}  // namespace tesselon
