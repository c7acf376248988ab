// tesselon-render taking part of a render: --skip-existing renders only the frames whose
// output is missing, never rewriting one that exists, and removes the renderer's own
// left-over temporary files (and nothing else); --frame-status tells what is done and what
// is missing; the parts of --chunk rendered one after another give what one run gives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "image_io/image_writer.h"
#include "image_io/sibling_temp_file.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

std::string frameName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "out.%04d.png", frame);
  return name;
}

// The renders of one input with keyframed values, so that every frame differs.
std::vector<std::string> renderArguments(const ScratchFolder& scene, const fs::path& output, const std::string& frames) {
  return {scene / "in.png", "-o", output / "out.####.png", "--frames", frames, "--rotation", "0:0,12:90",
          "--tile-size", "0:20,12:8"};
}

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST(RenderCommandSkipExisting, RendersOnlyTheMissingFramesAndRemovesOnlyItsOwnLeftOvers) {
  ScratchFolder scene;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), scene / "in.png"));
  fs::create_directory(scene / "reference");
  fs::create_directory(scene / "work");
  const auto render = [&](const fs::path& folder, const std::vector<std::string>& more) {
    return runRenderer(with(renderArguments(scene, folder, "1-12"), more));
  };
  ASSERT_EQ(render(scene / "reference", {}).exitCode, 0);
  ASSERT_EQ(render(scene / "work", {}).exitCode, 0);

  // Frames 3, 7 and 8 lost, frame 7 with a temporary file a killed render left; frame 5 an
  // older render of other values, which counts as done and must stay as it is; frame 6 an
  // empty file and frame 9 one cut short before its header, which are no frames; a killed
  // render's temporary file beside frame 2, which is done.
  const fs::path work = scene / "work";
  for (const int frame : {3, 7, 8}) fs::remove(work / frameName(frame));
  writeBytes(work / frameName(6), {});
  const std::vector<uint8_t> nine = readBytes(work / frameName(9));
  writeBytes(work / frameName(9), std::vector<uint8_t>(nine.begin(), nine.begin() + 20));
  writeBytes(work / ".out.0002.tesselon-tmp-zzzzzz.png", {1, 2, 3});
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 5, 3), work / frameName(5)));
  const std::vector<uint8_t> olderFive = readBytes(work / frameName(5));
  const ino_t fiveInode = inodeOf(work / frameName(5));
  const std::vector<std::string> notOurs = {".out.0007.tesselon-tmp-abcde.png", ".out.0007.tesselon-tmp-abcdef.png.bak",
                                            "out.0008.tesselon-tmp-abcdef.png", "notes.txt"};
  for (const std::string& name : notOurs) writeBytes(work / name, {1, 2, 3});
  writeBytes(work / ".out.0007.tesselon-tmp-abcdef.png", {1, 2, 3});

  // Exit status 3: frames are missing.
  const ProgramResult status = render(work, {"--frame-status"});
  ASSERT_EQ(status.exitCode, 3) << status.err;
  EXPECT_EQ(status.out, "frames: 12\ndone: 7\nmissing: 5\nleft as temporary files: 2\nmissing frames: 3,6-9\n");

  // A dry run names what it would remove and render, and changes nothing.
  const std::vector<std::string> before = folderEntries(work);
  const ProgramResult dry = render(work, {"--skip-existing", "--dry-run"});
  ASSERT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_NE(dry.out.find("would remove the left-over temporary file " + (work / ".out.0007.tesselon-tmp-abcdef.png").string()),
            std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("frame 7:"), std::string::npos) << dry.out;
  EXPECT_EQ(dry.out.find("frame 5:"), std::string::npos) << dry.out;
  EXPECT_EQ(folderEntries(work), before);

  const ProgramResult resumed = render(work, {"--skip-existing"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_EQ(resumed.err,
            "tesselon-render: skipped 7 of 12 frames, whose output exists; rendering 2 frames again whose output is "
            "empty or unreadable; removed 2 left-over temporary files\n");
  for (int frame = 1; frame <= 12; ++frame) {
    if (frame == 5) continue;
    EXPECT_EQ(readBytes(work / frameName(frame)), readBytes(scene / "reference" / frameName(frame))) << frame;
  }
  EXPECT_EQ(readBytes(work / frameName(5)), olderFive);
  EXPECT_EQ(inodeOf(work / frameName(5)), fiveInode);
  std::vector<std::string> expected = notOurs;
  for (int frame = 1; frame <= 12; ++frame) expected.push_back(frameName(frame));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folderEntries(work), expected);
  const ProgramResult complete = render(work, {"--frame-status"});
  EXPECT_EQ(complete.exitCode, 0) << complete.err;
  EXPECT_EQ(complete.out, "frames: 12\ndone: 12\nmissing: 0\nleft as temporary files: 0\nmissing frames: none\n");

  const ProgramResult again = render(work, {"--skip-existing"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err, "tesselon-render: skipped 12 of 12 frames, whose output exists; nothing to render\n");
  EXPECT_EQ(folderEntries(work), expected);
}

// A render killed outright leaves its temporary file; run again with --skip-existing it is
// removed and the frame rendered.
TEST(RenderCommandSkipExisting, FinishesARenderKilledOutright) {
  ScratchFolder scene;
  // The built-in pattern at 16 bits with the slowest compression takes long enough to write.
  const std::vector<std::string> arguments = {"-o", scene / "out.####.png", "--frames", "1-2", "--depth", "16",
                                              "--compression", "zip:9"};
  RunningProgram killed(kRendererPath, arguments);
  bool sawTemp = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!sawTemp && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : scene.entries()) sawTemp = sawTemp || tempFileTarget(name).has_value();
    if (!sawTemp) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ASSERT_TRUE(sawTemp) << "no temporary file appeared";
  ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
  EXPECT_EQ(killed.finish().exitCode, -1);
  // The second frame is written while the first is: by the time of the kill it may have left a
  // temporary file too.
  std::size_t left = 0;
  for (const std::string& name : scene.entries()) left += tempFileTarget(name).has_value() ? 1 : 0;
  ASSERT_GE(left, 1u);

  const ProgramResult status = runRenderer(with(arguments, {"--frame-status"}));
  EXPECT_NE(status.out.find("left as temporary files: " + std::to_string(left) + "\n"), std::string::npos)
      << status.out;
  const ProgramResult resumed = runRenderer(with(arguments, {"--skip-existing"}));
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("removed " + std::to_string(left) + " left-over temporary file"), std::string::npos)
      << resumed.err;
  EXPECT_EQ(scene.entries(), (std::vector<std::string>{"out.0001.png", "out.0002.png"}));
}

// A render without --skip-existing replaces its frames and removes the temporary files that
// killed renders left beside them, and only those: another part's stay for its own task.
TEST(RenderCommandChunk, ARenderRemovesTheLeftOversOfItsOwnFramesOnly) {
  ScratchFolder scene;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), scene / "in.png"));
  const std::vector<std::string> ours = {".out.0001.tesselon-tmp-aaaaaa.png", ".out.0002.tesselon-tmp-bbbbbb.png"};
  const std::string theirs = ".out.0003.tesselon-tmp-cccccc.png";
  for (const std::string& name : ours) writeBytes(scene / name, {1, 2, 3});
  writeBytes(scene / theirs, {1, 2, 3});
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 5, 3), scene / frameName(1)));  // an older render, replaced
  const ProgramResult part = runRenderer(with(renderArguments(scene, scene.path(), "1-4"), {"--chunk", "1/2"}));
  ASSERT_EQ(part.exitCode, 0) << part.err;
  EXPECT_EQ(part.err, "tesselon-render: removed 2 left-over temporary files\n");
  EXPECT_EQ(scene.entries(), (std::vector<std::string>{theirs, "in.png", frameName(1), frameName(2)}));
}

// The layer's duration comes from the whole list, so that a part renders its frames as the
// whole render does; every part of a list with steps and pieces out of order.
TEST(RenderCommandChunk, PartsRenderedOneAfterAnotherGiveWhatOneRunGives) {
  ScratchFolder scene;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), scene / "in.png"));
  fs::create_directory(scene / "whole");
  fs::create_directory(scene / "parts");
  const std::string frames = "9-12,1-7x3,20";
  ASSERT_EQ(runRenderer(renderArguments(scene, scene / "whole", frames)).exitCode, 0);
  const ProgramResult status = runRenderer(with(renderArguments(scene, scene / "parts", frames), {"--chunk", "2/3", "--frame-status"}));
  EXPECT_EQ(status.out, "frames: 3\ndone: 0\nmissing: 3\nleft as temporary files: 0\nmissing frames: 12,1,4\n");
  for (int k = 1; k <= 3; ++k) {
    const ProgramResult part = runRenderer(with(renderArguments(scene, scene / "parts", frames), {"--chunk", std::to_string(k) + "/3"}));
    ASSERT_EQ(part.exitCode, 0) << part.err;
  }
  // More parts than frames: the empty ones render nothing and succeed.
  const ProgramResult empty = runRenderer(with(renderArguments(scene, scene / "parts", "20"), {"--chunk", "2/2"}));
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_NE(empty.err.find("holds no frames"), std::string::npos) << empty.err;
  ASSERT_EQ(folderEntries(scene / "parts"), folderEntries(scene / "whole"));
  for (const std::string& name : folderEntries(scene / "whole")) {
    EXPECT_EQ(readBytes(scene / "parts" / name), readBytes(scene / "whole" / name)) << name;
  }
}

}  // namespace
}  // namespace tesselon::testing
