// Writing is all or nothing: the target is its old self or the whole new image, and no
// temporary file is left behind either way.
#include "image_io/image_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "image_io/image_reader.h"
#include "image_io/sibling_temp_file.h"
#include "tests/support/image_fixtures.h"

namespace tesselon {
namespace {

using testing::ScratchFolder;

TEST(SiblingTempFile, ReplacesTheTargetOnlyWhenCommitted) {
  ScratchFolder folder;
  testing::writeBytes(folder / "target.png", {1, 2, 3});
  {
    Expected<SiblingTempFile> temp = SiblingTempFile::create(folder / "target.png");
    ASSERT_TRUE(temp) << temp.error();
    const std::string name = temp.value().path().filename().string();
    EXPECT_EQ(name.rfind(std::string(".target") + kTempFileMarker, 0), 0u) << name;
    EXPECT_EQ(temp.value().path().extension(), ".png");  // writers that go by the name see the format
    testing::writeBytes(temp.value().path(), {9, 9});
  }  // dropped without commit
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target.png"});
  EXPECT_EQ(testing::readBytes(folder / "target.png"), (std::vector<uint8_t>{1, 2, 3}));

  Expected<SiblingTempFile> temp = SiblingTempFile::create(folder / "target.png");
  ASSERT_TRUE(temp);
  testing::writeBytes(temp.value().path(), {7, 7, 7, 7});
  ASSERT_TRUE(temp.value().commit());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"target.png"});
  EXPECT_EQ(testing::readBytes(folder / "target.png"), (std::vector<uint8_t>{7, 7, 7, 7}));
}

TEST(SiblingTempFile, NamesTheTargetWhenTheFolderIsMissing) {
  ScratchFolder folder;
  Expected<SiblingTempFile> temp = SiblingTempFile::create(folder / "none" / "target.png");
  ASSERT_FALSE(temp);
  EXPECT_NE(temp.error().find("target.png: the folder"), std::string::npos) << temp.error();
  EXPECT_NE(temp.error().find("does not exist"), std::string::npos) << temp.error();
}

TEST(WriteImage, FailuresLeaveAnExistingFileAsItWas) {
  ScratchFolder folder;
  const Image old = testing::variedImage(ImageDepth::Bits8, 4, 4);
  ASSERT_TRUE(writeImage(old, folder / "a.png"));
  ASSERT_TRUE(writeImage(old, folder / "a.jpg"));
  const auto png = testing::readBytes(folder / "a.png");
  const auto jpg = testing::readBytes(folder / "a.jpg");

  const Image empty;
  const Image tooWideForJpeg(65501, 1, ImageDepth::Bits8);
  struct Case {
    const Image* image;
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {&empty, "a.png", "has no pixels"},
      {&tooWideForJpeg, "a.jpg", "JPEG images are at most 65500"},
      {&old, "a.nosuchformat", "unknown image format"},
      {&old, "a", "no file extension"},
  };
  for (const Case& c : cases) {
    const Status written = writeImage(*c.image, folder / c.file);
    ASSERT_FALSE(written) << c.file;
    EXPECT_NE(written.error().find(c.reason), std::string::npos) << written.error();
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.jpg", "a.png"}));
  EXPECT_EQ(testing::readBytes(folder / "a.png"), png);
  EXPECT_EQ(testing::readBytes(folder / "a.jpg"), jpg);

  // A successful write replaces it whole.
  const Image next = testing::variedImage(ImageDepth::Bits16, 3, 5);
  ASSERT_TRUE(writeImage(next, folder / "a.png"));
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.jpg", "a.png"}));
  Expected<Image> back = readImage(folder / "a.png");
  ASSERT_TRUE(back);
  EXPECT_TRUE(testing::samePixels(back.value(), next));
}

// An image given up to the writer may have the file's values made in its own memory: the file
// is byte for byte the one written from a kept image, for every format, depth and alpha storage
// (straight, premultiplied in OpenEXR, over black), in its own memory or a world's it adopted,
// written in one go or in runs with progress, and for rows too short for it.
TEST(WriteImage, AnImageGivenUpGivesTheSameFile) {
  ScratchFolder folder;
  struct Case {
    ImageDepth depth;
    const char* file;
    bool halfFloat = false;
  };
  const Case cases[] = {
      {ImageDepth::Bits8, "png"},   {ImageDepth::Bits16, "png"}, {ImageDepth::Float, "png"},
      {ImageDepth::Bits8, "tif"},   {ImageDepth::Bits16, "tif"}, {ImageDepth::Float, "tif"},
      {ImageDepth::Bits8, "exr"},   {ImageDepth::Bits16, "exr"}, {ImageDepth::Float, "exr"},
      {ImageDepth::Float, "exr", true}, {ImageDepth::Bits8, "jpg"}, {ImageDepth::Float, "jpg"},
  };
  for (const Case& c : cases) {
    for (const int32_t width : {300, 40}) {
      for (const bool adopted : {false, true}) {
        for (const bool withProgress : {false, true}) {
          const std::string name = std::string(depthName(c.depth)) + (c.halfFloat ? "-half" : "") + "-" +
                                   std::to_string(width) + (adopted ? "-adopted" : "") +
                                   (withProgress ? "-progress" : "");
          WriteOptions options;
          options.halfFloat = c.halfFloat;
          float told = 0.0f;
          if (withProgress) options.progress = [&told](float part) { told = part; };
          const Image kept = testing::variedImage(c.depth, width, 70);
          ASSERT_TRUE(writeImage(kept, folder / ("kept-" + name + "." + c.file), options)) << name << c.file;
          Image given = kept;
          if (adopted) {
            auto owner = std::make_shared<Image>(kept);
            given = Image::adopting(width, 70, c.depth, owner->data(), owner);
          }
          ASSERT_TRUE(writeImage(std::move(given), folder / ("given-" + name + "." + c.file), options));
          EXPECT_TRUE(given.empty()) << name << c.file;
          EXPECT_EQ(testing::readBytes(folder / ("given-" + name + "." + c.file)),
                    testing::readBytes(folder / ("kept-" + name + "." + c.file)))
              << name << "." << c.file;
          if (withProgress) {
            EXPECT_EQ(told, 1.0f) << name << c.file;
          }
        }
      }
    }
  }
}

TEST(ProbeOutputFormat, TellsWritableNamesBeforeAnyWork) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "dir.png");
  for (const char* name : {"x.png", "x.tif", "x.exr", "x.jpg"}) EXPECT_TRUE(probeOutputFormat(folder / name, ImageDepth::Bits8)) << name;
  for (const char* name : {"x", "x.nosuchformat", "dir.png"}) EXPECT_FALSE(probeOutputFormat(folder / name, ImageDepth::Bits8)) << name;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dir.png"});  // nothing created
}

}  // namespace
}  // namespace tesselon
