// tesselon-render before the first frame: frame lists of any length are answered at once (the
// longest allowed is checked and listed, a longer one refused naming the limit), every input
// frame a render needs is checked up front (a dry run also reads each header), and a dry run
// with -v shows the effect's values at each frame as the plug-in gets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/command/frame_range.h"
#include "image_io/image_writer.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RenderCommandFrameLists, ALongerListThanTheLimitIsRefusedNamingIt) {
  ScratchFolder folder;
  for (const char* frames : {"0-2147483647", "0-999999,1000000", "0-500000,0-500000"}) {
    const ProgramResult result = runRenderer({"-o", (folder / "x.####.png").string(), "--frames", frames, "-n"});
    EXPECT_EQ(result.exitCode, 2) << frames << ": " << result.err;
    EXPECT_NE(result.err.find("--frames: frame list \"" + std::string(frames) + "\" holds "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("more than the 1000000 that one run renders"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_TRUE(folder.entries().empty());
}

// The longest list allowed goes through every up-front check of its outputs and is listed in
// full; an existing output among them is found (and said) like any other.
TEST(RenderCommandFrameLists, TheLongestListAllowedIsCheckedAndListed) {
  ScratchFolder folder;
  fs::create_directory(folder / "out");
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 4, 4), folder / "out/x.0765432.png"));
  const ProgramResult result = runRenderer(
      {"-o", (folder / "out/x.#######.png").string(), "--frames", "0-" + std::to_string(kMaxFramesInList - 1), "-n"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Views into the output rather than a million strings of their own.
  std::vector<std::string_view> lines;
  for (std::string_view rest = result.out; !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  ASSERT_EQ(int64_t(lines.size()), kMaxFramesInList);
  const std::string out = (folder / "out/x.").string();
  EXPECT_EQ(lines.front(), "frame 0: the test pattern -> " + out + "0000000.png");
  EXPECT_EQ(lines[765432], "frame 765432: the test pattern -> " + out + "0765432.png (replaces the existing file)");
  EXPECT_EQ(lines.back(), "frame 999999: the test pattern -> " + out + "0999999.png");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](std::string_view l) { return l.find("replaces") != l.npos; }),
            1);
  EXPECT_EQ(folderEntries(folder / "out"), std::vector<std::string>{"x.0765432.png"});
}

// In.0001 to in.0006 exist, in.0004 is not an image and in.0007 is missing.
struct Sequence {
  ScratchFolder folder;
  Sequence() {
    for (int frame = 1; frame <= 6; ++frame) {
      EXPECT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 8, 6), folder / ("in.000" + std::to_string(frame) + ".png")));
    }
    writeBytes(folder / "in.0004.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  }
  std::string operator/(const std::string& name) const { return (folder / name).string(); }
};

TEST(RenderCommandFrameLists, ADryRunListsEveryInputFrameThatIsMissingOrUnreadable) {
  const Sequence s;
  const std::vector<std::string> before = s.folder.entries();
  const ProgramResult result = runRenderer({s / "in.####.png", "-o", s / "out.####.png", "--frames", "1-8", "-n"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.out, "");
  const std::vector<std::string> lines = linesOf(result.err);
  ASSERT_EQ(lines.size(), 4u) << result.err;
  EXPECT_EQ(lines[0].rfind("tesselon-render: error: " + (s / "in.0004.png") + ": not an image file", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "tesselon-render: error: " + (s / "in.0007.png") + ": no such file");
  EXPECT_EQ(lines[2], "tesselon-render: error: " + (s / "in.0008.png") + ": no such file");
  EXPECT_EQ(lines[3], "tesselon-render: error: " + (s / "in.####.png") +
                          ": 3 of the 8 input frames are missing or cannot be read; nothing was rendered");
  EXPECT_EQ(s.folder.entries(), before);

  // The frames that are there pass.
  const ProgramResult good = runRenderer({s / "in.####.png", "-o", s / "out.####.png", "--frames", "1-3,5-6", "-n"});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(linesOf(good.out).size(), 5u) << good.out;
}

// The render itself finds the missing frames before the first frame is rendered, rather than
// after writing the ones before them; the dry run alone reads every header.
TEST(RenderCommandFrameLists, ARenderWithMissingInputFramesWritesNothing) {
  const Sequence s;
  const std::vector<std::string> before = s.folder.entries();
  const ProgramResult result = runRenderer({s / "in.####.png", "-o", s / "out.####.png", "--frames", "1-7"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(linesOf(result.err),
            (std::vector<std::string>{"tesselon-render: error: " + (s / "in.0007.png") + ": no such file",
                                      "tesselon-render: error: " + (s / "in.####.png") +
                                          ": 1 of the 7 input frames are missing; nothing was rendered"}));
  EXPECT_EQ(s.folder.entries(), before);
}

// Many faults are shown in part, with how many there are.
TEST(RenderCommandFrameLists, ALongListOfMissingFramesIsShownInPart) {
  const Sequence s;
  const ProgramResult result = runRenderer({s / "in.####.png", "-o", s / "out.####.png", "--frames", "1-3,100-199", "-n"});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  const std::vector<std::string> lines = linesOf(result.err);
  ASSERT_EQ(lines.size(), 22u) << result.err;
  EXPECT_EQ(lines[0], "tesselon-render: error: " + (s / "in.0100.png") + ": no such file");
  EXPECT_EQ(lines[19], "tesselon-render: error: " + (s / "in.0119.png") + ": no such file");
  EXPECT_EQ(lines[20], "tesselon-render: error: ... and 80 more");
  EXPECT_EQ(lines[21], "tesselon-render: error: " + (s / "in.####.png") +
                           ": 100 of the 103 input frames are missing or cannot be read; nothing was rendered");
}

// The values each frame gets: slider values on straight lines between keys, the checkbox
// holding a key's value until the next key (as the host holds a checkbox).
TEST(RenderCommandFrameLists, ADryRunWithVerboseShowsEachFramesEffectValues) {
  ScratchFolder folder;
  const ProgramResult result = runRenderer({"-o", (folder / "x.#.png").string(), "--frames", "0-9", "-n", "-v",
                                            "--rotation", "0:0,9:90", "--tile-size", "20", "--cut-tiles=0:1,5:0"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<std::string> lines = linesOf(result.out);
  ASSERT_EQ(lines.size(), 20u) << result.out;
  for (int frame = 0; frame <= 9; ++frame) {
    EXPECT_EQ(lines[2 * std::size_t(frame)],
              "frame " + std::to_string(frame) + ": the test pattern -> " + (folder / "x.").string() +
                  std::to_string(frame) + ".png");
    EXPECT_EQ(lines[2 * std::size_t(frame) + 1], "  horizontal-scale 100, vertical-scale 100, tile-size 20, rotation " +
                                                     std::to_string(10 * frame) + ", cut-tiles " +
                                                     (frame < 5 ? "on" : "off"));
  }
  EXPECT_TRUE(folder.entries().empty());
}

// The checkbox's hold in the pixels: frames 4 and 5 as the plug-in renders them on a host
// with Cut Tiles on and off.
TEST(RenderCommandFrameLists, TheCheckboxHoldsItsValueUntilTheNextKey) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), folder / "in.png"));
  const Image input = readExisting(folder / "in.png");
  const ProgramResult result = runRenderer({(folder / "in.png").string(), "-o", (folder / "out.#.png").string(),
                                            "--frames", "3-6", "--horizontal-scale", "60", "--cut-tiles=0:1,5:0"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const int frame : {3, 4, 5, 6}) {
    const bool cut = frame < 5;
    const Image expected = renderDirectly(input, EffectValues{60, 100, 10, 0, cut}, {.frame = frame});
    EXPECT_TRUE(samePixels(readExisting(folder / ("out." + std::to_string(frame) + ".png")), expected)) << frame;
  }
  EXPECT_FALSE(samePixels(readExisting(folder / "out.4.png"), readExisting(folder / "out.5.png")));
}

}  // namespace
}  // namespace tesselon::testing
