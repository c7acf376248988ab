// tesselon-render keeps the conventions of oiiotool and ffmpeg: --version, --list-formats,
// -n/--dry-run, -v/--verbose, output compression, frame lists, and a --help in its users' words.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image_io/image_writer.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

// Both queries run without an input or an output and must exit with 0, their answer going to
// standard output, not to standard error.
TEST(RenderCommandConventions, VersionAndFormatsAreListed) {
  const ProgramResult version = runRenderer({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // rfind with position 0 can match only at the very start, so this is a starts-with test.
  // TESSELON_VERSION has to be a string literal for the pieces to join, and the prefix also pins
  // the library's major version to 2.
  EXPECT_EQ(version.out.rfind("tesselon-render " TESSELON_VERSION " (OpenImageIO 2.", 0), 0u) << version.out;

  const ProgramResult formats = runRenderer({"--list-formats"});
  EXPECT_EQ(formats.exitCode, 0);
  // The rows are matched with their column spacing, so realigning the table breaks the test. The
  // last piece ends in a newline, which pins the note as the end of its line.
  for (const char* line : {"openexr    read  write  .exr", "png        read  write  .png", "jpeg       read  write  .jpg",
                           "tiff       read  write  .tif",
                           // Movies, among them the containers that only ffmpeg opens.
                           " .mp4 ", " .mkv .webm .mxf .ts .m2ts .mts .mpeg .ogv (movies; the ffmpeg program decodes their frames)\n"}) {
    EXPECT_NE(formats.out.find(line), std::string::npos) << line << " in\n" << formats.out;
  }
}

TEST(RenderCommandConventions, HelpSpeaksTheUsersWords) {
  const ProgramResult help = runRenderer({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // These phrases are matched word for word; rewording the help means changing them here too.
  for (const char* words : {"percent of half the frame's diagonal (at least 2 pixels)", "--tile-size VALUE",
                            "--cut-tiles", "--no-cut-tiles", "--dry-run", "--frames LIST", "kill -9"}) {
    EXPECT_NE(help.out.find(words), std::string::npos) << words;
  }
  // The search is case-sensitive: "TEXT" in capitals is refused, while "text" in a sentence
  // passes.
  for (const char* jargon : {"PF_Cmd", "emulation", "TEXT"}) EXPECT_EQ(help.out.find(jargon), std::string::npos) << jargon;
}

TEST(RenderCommandConventions, DryRunChecksAndListsButWritesNothing) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 12, 8), folder / "in.png"));
  // An output for frame 2 exists beforehand, so the listing must mark that frame as a replacement
  // and leave frames 1 and 5 unmarked.
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 12, 8), folder / "out.0002.png"));
  const std::vector<std::string> before = folder.entries();
  // Four # signs pad the number to four digits: "1-2,5" gives out.0001.png, out.0002.png and
  // out.0005.png, with 3 and 4 left out.
  const ProgramResult listed = runRenderer(
      {(folder / "in.png").string(), "-o", (folder / "out.####.png").string(), "--frames", "1-2,5", "-n"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  const std::string in = (folder / "in.png").string(), out = (folder / "out.").string();
  // The whole of standard output is compared, so an extra line or another order of frames fails as
  // well.
  EXPECT_EQ(listed.out, "frame 1: " + in + " -> " + out + "0001.png\n" + "frame 2: " + in + " -> " + out +
                            "0002.png (replaces the existing file)\n" + "frame 5: " + in + " -> " + out + "0005.png\n");
  EXPECT_EQ(folder.entries(), before);

  // The checks are the render's own: a dry run refuses what the render would refuse.
  const ProgramResult refused = runRenderer({(folder / "in.png").string(), "-o", (folder / "in.png").string(), "--dry-run"});
  // Status 1, not 2: the command line is well formed, but the run it asks for would overwrite its
  // own input.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("is also an input"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

TEST(RenderCommandConventions, VerboseTellsTheInputThePlanAndTheTimeOfEachStep) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits16, 12, 8), folder / "in.png"));
  // The thread count is fixed because the plan line below quotes it; left to the machine, the
  // expected text could vary. Two # signs give out.03.tif and out.04.tif.
  const ProgramResult result = runRenderer({(folder / "in.png").string(), "-o", (folder / "out.##.tif").string(),
                                            "--frames", "3-4", "-v", "--threads", "2"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The fragments stop where measured times begin, since those differ from run to run. The
  // explicit std::string conversions give the braced list one element type, which the loop needs
  // to deduce it.
  for (const std::string& line : {"tesselon-render: input " + (folder / "in.png").string() +
                                     ": 12 x 8, 4 channels of uint16 (png), colour space sRGB\n",
                                 std::string("tesselon-render: plan: 2 frame(s) from 3, 16-bit render by smart render, 2 "
                                             "thread(s), render scale 1/1; output "),
                                 std::string("tesselon-render: frame 3: read "), std::string("tesselon-render: frame 4: read ")}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << line << " in\n" << result.err;
  }
  // The stage names are looked for apart from each other because a varying time stands between
  // them.
  for (const char* stage : {", prepare ", ", render ", ", write "}) {
    EXPECT_NE(result.err.find(stage), std::string::npos) << stage;
  }
  EXPECT_NE(result.err.find("-> " + (folder / "out.04.tif").string()), std::string::npos) << result.err;
}

TEST(RenderCommandConventions, CompressionSettingsReachTheFile) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 64, 48), folder / "in.png"));
  // Callers pass just the options under test; the input, the rotation and the check of the exit
  // status are shared, so the files differ by compression alone.
  auto render = [&](const std::string& output, std::vector<std::string> options) {
    std::vector<std::string> arguments = {(folder / "in.png").string(), "-o", (folder / output).string(), "--rotation", "20"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult result = runRenderer(arguments);
    EXPECT_EQ(result.exitCode, 0) << output << ": " << result.err;
  };
  // A file that cannot be opened yields "unreadable", which equals none of the expected names, so
  // the comparison fails with a clear text and no null pointer is followed.
  auto compressionOf = [&](const std::string& name) {
    auto input = OIIO::ImageInput::open((folder / name).string());
    return input ? std::string(input->spec().get_string_attribute("compression")) : std::string("unreadable");
  };
  render("zip.tif", {"--compression", "zip"});
  render("none.tif", {"--compression", "none"});
  render("piz.exr", {"--compression", "piz"});
  EXPECT_EQ(compressionOf("zip.tif"), "zip");
  EXPECT_EQ(compressionOf("none.tif"), "none");
  EXPECT_EQ(compressionOf("piz.exr"), "piz");
  render("low.jpg", {"--compression-quality", "10"});
  render("high.jpg", {"--compression-quality", "95"});
  // JPEG quality is judged by its effect: the same picture at quality 10 must take fewer bytes
  // than at 95.
  EXPECT_LT(fs::file_size(folder / "low.jpg"), fs::file_size(folder / "high.jpg"));
}

TEST(RenderCommandConventions, FrameListsRenderEachListedFrame) {
  ScratchFolder folder;
  // No INPUT is given here, and the run must still succeed. "7-11x4" steps by 4 from 7, giving 7
  // and 11.
  const ProgramResult result =
      runRenderer({"-o", (folder / "f.#.png").string(), "--frames", "1-2,5,7-11x4", "--render-scale", "1/16"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The names are in text order, not frame order, so f.11.png comes before f.2.png. A single #
  // adds no padding.
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"f.1.png", "f.11.png", "f.2.png", "f.5.png", "f.7.png"}));
}

// "--" takes the next argument as the INPUT whatever it looks like; the options after it are
// read as before, and one before it works too.
TEST(RenderCommandConventions, DoubleDashTakesAnInputThatStartsWithADash) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 12, 8), folder / "-dash.png"));
  // The argument must begin with a dash, which a full path would not, so the renders run from
  // inside the scratch folder with relative names.
  const fs::path cwd = fs::current_path();
  fs::current_path(folder.path());
  const ProgramResult after = runRenderer({"--", "-dash.png", "-o", "after.png", "--rotation", "20"});
  const ProgramResult before = runRenderer({"-o", "before.png", "--rotation", "20", "--", "-dash.png"});
  const ProgramResult without = runRenderer({"-dash.png", "-o", "without.png"});
  // The old folder is restored before the first ASSERT: a failing ASSERT leaves the test at once
  // and would strand later tests of this process in the scratch folder.
  fs::current_path(cwd);
  ASSERT_EQ(after.exitCode, 0) << after.err;
  ASSERT_EQ(before.exitCode, 0) << before.err;
  // The two files must match byte for byte, so the place of "--" among the options may not
  // influence the render.
  EXPECT_EQ(readBytes(folder / "after.png"), readBytes(folder / "before.png"));
  EXPECT_EQ(readExisting(folder / "after.png").width(), 12);
  EXPECT_EQ(without.exitCode, 2);
  EXPECT_NE(without.err.find("unknown option -dash.png"), std::string::npos) << without.err;
}

// A decimal ratio is the ratio it names exactly: the same files as the fractions.
TEST(RenderCommandConventions, DecimalRatiosRenderAsTheFractionsTheyName) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), folder / "in.png"));
  // Returns the bytes of the written file, so two spellings of a ratio can be compared directly.
  // The rotation is the same in each call.
  auto render = [&](const std::string& output, const std::string& option, const std::string& value) {
    const ProgramResult result =
        runRenderer({(folder / "in.png").string(), "-o", (folder / output).string(), option, value, "--rotation", "30"});
    EXPECT_EQ(result.exitCode, 0) << option << " " << value << ": " << result.err;
    return readBytes(folder / output);
  };
  EXPECT_EQ(render("half.png", "--render-scale", "0.5"), render("1-2.png", "--render-scale", "1/2"));
  // 24 pixels at a scale of 0.5 are 12, which shows that the scale took effect and was not ignored
  // in both runs alike.
  EXPECT_EQ(readExisting(folder / "half.png").width(), 12);
  EXPECT_EQ(render("wide.png", "--pixel-aspect", "1.5"), render("3-2.png", "--pixel-aspect", "3/2"));
  // Without this check the pair above would also pass if --pixel-aspect did nothing; 1.5 has to
  // differ from square pixels.
  EXPECT_NE(readBytes(folder / "wide.png"), render("square.png", "--pixel-aspect", "1"));
}

}  // namespace
}  // namespace tesselon::testing
