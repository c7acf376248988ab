// Files that are not images, or not whole ones, or too large: each gives "PATH: reason" and
// no image, and a huge header is refused before its pixels are allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image_io/exr_structure.h"
#include "image_io/image_reader.h"
#include "image_io/image_writer.h"
#include "tests/support/image_fixtures.h"

namespace tesselon {
namespace {

using testing::ScratchFolder;

TEST(ReadImage, BadFilesGiveTheirPathAndAReason) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits8, 16, 16), folder / "whole.png"));
  ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits16, 16, 16), folder / "whole.tif"));
  const auto png = testing::readBytes(folder / "whole.png");
  const auto tif = testing::readBytes(folder / "whole.tif");
  testing::writeBytes(folder / "empty.png", {});
  testing::writeBytes(folder / "noise.png", std::vector<uint8_t>(500, 0xA7));
  testing::writeBytes(folder / "cut.png", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() * 2 / 3)));
  testing::writeBytes(folder / "cut.tif", std::vector<uint8_t>(tif.begin(), tif.begin() + long(tif.size() / 2)));
  // One pixel of data shown in a 100000 x 100000 display window: 10^10 pixels to allocate.
  OIIO::ImageSpec huge(1, 1, 4, OIIO::TypeDesc::FLOAT);
  huge.full_width = huge.full_height = 100000;
  const float onePixel[4] = {1, 1, 1, 1};
  testing::writeRaw(folder / "huge.exr", huge, onePixel, OIIO::TypeDesc::FLOAT);
  std::filesystem::create_directory(folder / "folder.png");
  // An OpenEXR header whose first attribute declares 2 GB in a file of 40 bytes: the decoder
  // would allocate that much before it noticed.
  std::vector<uint8_t> outgrown = {0x76, 0x2f, 0x31, 0x01, 2, 0, 0, 0};
  for (const char* text : {"channels", "chlist"}) outgrown.insert(outgrown.end(), text, text + std::strlen(text) + 1);
  for (uint8_t b : {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}) outgrown.push_back(b);
  testing::writeBytes(folder / "outgrown.exr", outgrown);
  testing::writeBytes(folder / "outgrown.png", outgrown);  // the name does not hide it
  const std::string ppmHeader = "P6\n4 4\n255\n";  // a header and no pixels: the decoder gives no reason
  testing::writeBytes(folder / "header-only.ppm", std::vector<uint8_t>(ppmHeader.begin(), ppmHeader.end()));

  struct Case {
    const char* file;
    const char* reason;
    uint64_t maxPixels;
  };
  const Case cases[] = {
      {"missing.png", "no such file", kDefaultMaxPixels},
      {"folder.png", "is a folder", kDefaultMaxPixels},
      {"empty.png", "", kDefaultMaxPixels},
      {"noise.png", "", kDefaultMaxPixels},
      {"cut.png", "corrupt or truncated", kDefaultMaxPixels},
      {"cut.tif", "", kDefaultMaxPixels},
      {"huge.exr", "the image is 100000 x 100000 pixels, more than the limit", kDefaultMaxPixels},
      {"outgrown.exr", "corrupt OpenEXR header: an attribute is larger than the file", kDefaultMaxPixels},
      {"outgrown.png", "corrupt OpenEXR header", kDefaultMaxPixels},
      {"whole.png", "the image is 16 x 16", 255},
      {"header-only.ppm", "corrupt or truncated image", kDefaultMaxPixels},
  };
  for (const Case& c : cases) {
    Expected<Image> image = readImage(folder / c.file, ImageReadOptions{c.maxPixels});
    ASSERT_FALSE(image) << c.file << " was read";
    const std::string prefix = (folder / c.file).string() + ": ";
    EXPECT_EQ(image.error().rfind(prefix, 0), 0u) << image.error();
    EXPECT_NE(image.error().find(c.reason), std::string::npos) << image.error();
    EXPECT_EQ(image.error().find('\n'), std::string::npos) << image.error();
    EXPECT_EQ(image.error().find("()"), std::string::npos) << image.error();
  }
  EXPECT_TRUE(readImage(folder / "whole.png", ImageReadOptions{256}));  // exactly at the limit
}

// The header walk passes the whole files that OpenImageIO writes, from disk and from memory.
TEST(ReadImage, WholeOpenExrFilesPassTheHeaderCheck) {
  ScratchFolder folder;
  for (ImageDepth depth : {ImageDepth::Bits16, ImageDepth::Float}) {
    const auto file = folder / (std::string("whole") + (depth == ImageDepth::Float ? "32" : "16") + ".exr");
    ASSERT_TRUE(writeImage(testing::variedImage(depth, 8, 8), file));
    EXPECT_FALSE(exrAttributeOutgrowsFile(file));
    const auto bytes = testing::readBytes(file);
    const std::string contents(bytes.begin(), bytes.end());
    EXPECT_FALSE(exrAttributeOutgrowsFile(std::string_view(contents)));
    EXPECT_TRUE(readImage(file));
  }
}

}  // namespace
}  // namespace tesselon
