// A render gives the same bytes every time, in every format the renderer writes: no time of
// writing in the header, no temporary file's name, nothing the writer's memory held; with
// SOURCE_DATE_EPOCH set, the headers that hold a date give that time.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

// SOURCE_DATE_EPOCH for the renderers this test starts (they inherit the environment).
class SourceDateEpoch {
 public:
  explicit SourceDateEpoch(const char* value) { ::setenv("SOURCE_DATE_EPOCH", value, 1); }
  ~SourceDateEpoch() { ::unsetenv("SOURCE_DATE_EPOCH"); }
  SourceDateEpoch(const SourceDateEpoch&) = delete;
  SourceDateEpoch& operator=(const SourceDateEpoch&) = delete;
};

struct WrittenFormat {
  const char* extension;
  const char* dateReadBack;  // what a reader gets as DateTime for 1700000000; null: no date held
};

// 1700000000 is 2023-11-14 22:13:20 UTC; RLA holds minutes.
constexpr WrittenFormat kFormats[] = {
    {"png", "2023:11:14 22:13:20"}, {"tif", "2023:11:14 22:13:20"}, {"exr", "2023:11:14 22:13:20"},
    {"jpg", "2023:11:14 22:13:20"}, {"dpx", "2023:11:14 22:13:20"}, {"tga", "2023:11:14 22:13:20"},
    {"fits", "2023:11:14 22:13:20"}, {"iff", "2023:11:14 22:13:20"}, {"heic", "2023:11:14 22:13:20"},
    {"avif", "2023:11:14 22:13:20"}, {"rla", "2023:11:14 22:13:00"}, {"sgi", nullptr},
    {"gif", nullptr},  {"bmp", nullptr}, {"hdr", nullptr}, {"ico", nullptr},
    {"ppm", nullptr},  {"webp", nullptr},
};

std::optional<std::string> dateOf(const fs::path& file) {
  auto input = OIIO::ImageInput::open(file.string());
  EXPECT_TRUE(input) << file;
  if (!input) return std::nullopt;
  const OIIO::ParamValue* date = input->spec().find_attribute("DateTime");
  if (!date) return std::nullopt;
  return date->get_string();
}

// The input has few colours and partial alpha: OpenImageIO's GIF writer then leaves most of its
// palette to what its stack held, and the renders come from separate processes, each with its
// own memory layout.
TEST(RenderCommandReproducible, EveryFormatGivesTheSameBytesOnEveryRun) {
  ScratchFolder folder;
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 8 * 6; ++i) pixels.insert(pixels.end(), {200, uint8_t(i % 2 ? 40 : 90), 10, 128});
  writeRaw(folder / "in.png", OIIO::ImageSpec(8, 6, 4, OIIO::TypeDesc::UINT8), pixels.data(), OIIO::TypeDesc::UINT8);
  for (const char* run : {"first", "second"}) fs::create_directory(folder / run);

  // Both runs of every format at once, each a process of its own on one thread.
  auto renderAll = [&] {
    std::vector<std::unique_ptr<RunningProgram>> renders;
    for (const char* run : {"first", "second"}) {
      for (const WrittenFormat& format : kFormats) {
        const fs::path out = folder / run / (std::string("frame.") + format.extension);
        renders.push_back(std::make_unique<RunningProgram>(
            kRendererPath,
            std::vector<std::string>{(folder / "in.png").string(), "-o", out.string(), "--tile-size", "30", "--threads", "1"}));
      }
    }
    for (auto& render : renders) {
      const ProgramResult result = render->finish();
      EXPECT_EQ(result.exitCode, 0) << result.err;
    }
  };
  auto check = [&](bool withDate) {
    for (const WrittenFormat& format : kFormats) {
      SCOPED_TRACE(format.extension);
      const std::string name = std::string("frame.") + format.extension;
      EXPECT_EQ(readBytes(folder / "first" / name), readBytes(folder / "second" / name));
      const std::optional<std::string> expected =
          withDate && format.dateReadBack ? std::optional<std::string>(format.dateReadBack) : std::nullopt;
      EXPECT_EQ(dateOf(folder / "first" / name), expected);
    }
  };
  renderAll();
  check(false);
  const SourceDateEpoch epoch("1700000000");
  renderAll();
  check(true);
  // Each run wrote its file and nothing else (no temporary file left, no file under another name).
  for (const char* run : {"first", "second"}) EXPECT_EQ(folderEntries(folder / run).size(), std::size(kFormats));
}

TEST(RenderCommandReproducible, AMalformedSourceDateEpochIsAUsageError) {
  ScratchFolder folder;
  for (const char* value : {"soon", "-1", "1.5", "1e9", " 5", "253402300800"}) {
    SCOPED_TRACE(value);
    const SourceDateEpoch epoch(value);
    const ProgramResult result = runRenderer({"-o", (folder / "x.exr").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("SOURCE_DATE_EPOCH: \"" + std::string(value) + "\""), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder / "x.exr"));
  }
}

}  // namespace
}  // namespace tesselon::testing
