// tesselon-render replacing files as users of cp and oiiotool expect: never an input, never
// something that is not a regular file, a read-only file only with --force, nothing with
// --no-clobber; a symbolic link's target is written in place; the file keeps its permission
// bits and owner; an interrupted render leaves the old file and no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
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

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A folder holding in.png, in.0001.png, in.0002.png and out.png, the last two frames of the
// sequence being copies of in.png.
struct Scene {
  ScratchFolder folder;
  Scene() {
    const Image image = variedImage(ImageDepth::Bits8, 12, 8);
    for (const char* name : {"in.png", "in.0001.png", "in.0002.png"}) EXPECT_TRUE(writeImage(image, folder / name));
    EXPECT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 5, 3), folder / "out.png"));
  }
  std::string operator/(const std::string& name) const { return (folder / name).string(); }
};

struct RefusedOutput {
  const char* name;
  std::function<void(const Scene&)> prepare;  // links, FIFOs, modes
  std::vector<std::string> arguments;         // "$D/" stands for the scene's folder
  const char* mentions;
};

const RefusedOutput kRefused[] = {
    {"TheInputItself", {}, {"$D/in.png", "-o", "$D/in.png", "--rotation", "30"}, "in.png: is also an input"},
    {"TheInputThroughADotPath", {}, {"$D/in.png", "-o", "$D/./in.png"}, "is also an input"},
    {"TheInputThroughASymbolicLink",
     [](const Scene& s) { fs::create_symlink("in.png", s / "link.png"); },
     {"$D/in.png", "-o", "$D/link.png"},
     "link.png: is also an input"},
    {"TheInputReadThroughASymbolicLink",
     [](const Scene& s) { fs::create_symlink("out.png", s / "link.png"); },
     {"$D/link.png", "-o", "$D/out.png"},
     "out.png: is also an input"},
    {"TheInputThroughAHardLink",
     [](const Scene& s) { fs::create_hard_link(s / "in.png", s / "hard.png"); },
     {"$D/hard.png", "-o", "$D/in.png"},
     "is also an input"},
    // Frame 1's output is frame 2's input: writing it would destroy an input not yet read.
    {"ALaterFrameOfTheInputSequence",
     [](const Scene& s) { fs::create_symlink("in.0002.png", s / "out.0001.png"); },
     {"$D/in.####.png", "-o", "$D/out.####.png", "--frames", "1-2"},
     "out.0001.png: is also an input"},
    {"TheSameSequence", {}, {"$D/in.####.png", "-o", "$D/in.%04d.png", "--frames", "1-2"}, "in.0001.png: is also an input"},
    {"AFifo", [](const Scene& s) { ASSERT_EQ(::mkfifo((s / "fifo.png").c_str(), 0644), 0); },
     {"$D/in.png", "-o", "$D/fifo.png"}, "fifo.png: is a FIFO"},
    {"ALinkToADevice",
     [](const Scene& s) {
       // The link points at a device of the scene's own, so that a renderer that failed to refuse
       // it could only replace that node, never one of the system's: as root, where /dev is
       // writable, a twin of /dev/zero made here; as anyone else /dev/zero itself, which they
       // cannot replace.
       fs::path device = "/dev/zero";
       if (::geteuid() == 0) {
         device = s / "zero-device";
         if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) GTEST_SKIP() << "mknod refused";
       }
       ASSERT_TRUE(fs::is_character_file(device)) << device << " is not a device";
       fs::create_symlink(device, s / "zero.png");
     },
     {"$D/in.png", "-o", "$D/zero.png"},
     "zero.png: is a device"},
    {"ALoopOfLinks",
     [](const Scene& s) {
       fs::create_symlink("b.png", s / "a.png");
       fs::create_symlink("a.png", s / "b.png");
     },
     {"$D/in.png", "-o", "$D/a.png"},
     "too many levels of symbolic links"},
    {"AReadOnlyFile", [](const Scene& s) { fs::permissions(s / "out.png", fs::perms::owner_read | fs::perms::group_read); },
     {"$D/in.png", "-o", "$D/out.png"}, "out.png: is read-only (--force replaces it)"},
    {"AnExistingFileWithNoClobber", {}, {"$D/in.png", "-o", "$D/out.png", "--no-clobber"}, "out.png: exists"},
    // Checked for every frame before the first is rendered.
    {"ALaterFrameWithNoClobber",
     [](const Scene& s) { fs::copy_file(s / "in.png", s / "out.0002.png"); },
     {"$D/in.####.png", "-o", "$D/out.####.png", "--frames", "1-2", "--no-clobber"},
     "out.0002.png: exists"},
};

class RenderCommandRefusesOutput : public ::testing::TestWithParam<RefusedOutput> {};

TEST_P(RenderCommandRefusesOutput, BeforeAnyWorkAndTouchesNothing) {
  const RefusedOutput& c = GetParam();
  Scene scene;
  if (c.prepare) c.prepare(scene);
  if (HasFatalFailure() || IsSkipped()) return;
  std::vector<std::string> arguments;
  for (std::string a : c.arguments) {
    if (a.rfind("$D/", 0) == 0) a = scene / a.substr(3);
    arguments.push_back(a);
  }
  const std::vector<std::string> before = scene.folder.entries();
  const std::vector<uint8_t> input = readBytes(scene / "in.png"), output = readBytes(scene / "out.png");
  const mode_t outputMode = modeOf(scene / "out.png");

  const ProgramResult result = runRenderer(arguments);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(result.err.rfind("tesselon-render: error: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(c.mentions), std::string::npos) << "wanted \"" << c.mentions << "\" in:\n" << result.err;
  EXPECT_EQ(scene.folder.entries(), before);
  EXPECT_EQ(readBytes(scene / "in.png"), input);
  EXPECT_EQ(readBytes(scene / "out.png"), output);
  EXPECT_EQ(modeOf(scene / "out.png"), outputMode);
}

INSTANTIATE_TEST_SUITE_P(Outputs, RenderCommandRefusesOutput, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedOutput>& info) { return std::string(info.param.name); });

TEST(RenderCommandReplaces, KeepsThePermissionBitsOfTheFileItReplaces) {
  for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604)}) {
    Scene scene;
    ASSERT_EQ(::chmod((scene / "out.png").c_str(), mode), 0);
    const ProgramResult result = runRenderer({scene / "in.png", "-o", scene / "out.png", "--rotation", "10"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(modeOf(scene / "out.png"), mode);
    EXPECT_EQ(readExisting(scene / "out.png").width(), 12);  // replaced
  }
}

TEST(RenderCommandReplaces, AReadOnlyFileWithForceAndKeepsItReadOnly) {
  Scene scene;
  ASSERT_EQ(::chmod((scene / "out.png").c_str(), 0444), 0);
  const ProgramResult result = runRenderer({scene / "in.png", "-o", scene / "out.png", "--force"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(modeOf(scene / "out.png"), mode_t(0444));
  EXPECT_EQ(readExisting(scene / "out.png").width(), 12);
}

// Giving a file away takes privilege: run as root, the owner and group come back as they were.
TEST(RenderCommandReplaces, KeepsTheOwnerWhereTheProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  Scene scene;
  ASSERT_EQ(::chown((scene / "out.png").c_str(), 12345, 23456), 0);
  const ProgramResult result = runRenderer({scene / "in.png", "-o", scene / "out.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  struct stat info {};
  ASSERT_EQ(::stat((scene / "out.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, uid_t(12345));
  EXPECT_EQ(info.st_gid, gid_t(23456));
}

TEST(RenderCommandReplaces, ANewFileGetsTheUsualBitsForTheUmask) {
  Scene scene;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const ProgramResult result = runRenderer({scene / "in.png", "-o", scene / "new.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(modeOf(scene / "new.png"), mode_t(0666 & ~mask));
}

// As cp and oiiotool do: the link stays a link, and its target (here in another folder,
// where the temporary file is made, so that the rename stays on one file system) is written.
TEST(RenderCommandReplaces, TheTargetOfASymbolicLinkInPlace) {
  Scene scene;
  fs::create_directory(scene.folder / "elsewhere");
  fs::copy_file(scene / "out.png", scene / "elsewhere/target.png");
  ASSERT_EQ(::chmod((scene / "elsewhere/target.png").c_str(), 0600), 0);
  fs::create_symlink("elsewhere/target.png", scene / "link.png");
  fs::create_symlink("elsewhere/new.png", scene / "dangling.png");

  for (const char* name : {"link.png", "dangling.png"}) {
    const ProgramResult result = runRenderer({scene / "in.png", "-o", scene / name});
    ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
    EXPECT_TRUE(fs::is_symlink(scene / name)) << name;
  }
  EXPECT_EQ(readExisting(scene / "elsewhere/target.png").width(), 12);
  EXPECT_EQ(readExisting(scene / "elsewhere/new.png").width(), 12);
  EXPECT_EQ(modeOf(scene / "elsewhere/target.png"), mode_t(0600));
  const std::vector<std::string> elsewhere = {"new.png", "target.png"};
  EXPECT_EQ(folderEntries(scene.folder / "elsewhere"), elsewhere);
}

// Output names up to the longest a folder takes (255 bytes) are written, new and replaced,
// though the temporary file's name would be longer than theirs.
TEST(RenderCommandReplace, WritesOutputNamesOfTheLongestAFolderTakes) {
  for (const std::size_t length : {std::size_t(236), std::size_t(255)}) {
    Scene scene;
    const std::string name = std::string(length - 4, 'l') + ".png";
    for (int run = 0; run < 2; ++run) {
      const ProgramResult result = runRenderer({scene / "in.png", "-o", scene / name});
      ASSERT_EQ(result.exitCode, 0) << length << ": " << result.err;
    }
    EXPECT_EQ(readExisting(scene / name).width(), 12);
    EXPECT_EQ(scene.folder.entries(), (std::vector<std::string>{"in.0001.png", "in.0002.png", "in.png", name, "out.png"}));
  }
}

// Ctrl-C or SIGTERM while a large image is written: the temporary file is gone, the old
// output is as it was, and the exit status is 128 + the signal's number, as shells report.
TEST(RenderCommandInterrupted, RemovesTheFrameBeingWrittenAndExitsWithTheSignalsStatus) {
  for (const int signal : {SIGINT, SIGTERM}) {
    Scene scene;
    const std::vector<uint8_t> old = readBytes(scene / "out.png");
    // The built-in pattern at 16 bits with the slowest compression takes long enough to write.
    RunningProgram render(kRendererPath, {"-o", scene / "out.png", "--depth", "16", "--compression", "zip:9"});
    bool sawTemp = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!sawTemp && std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : scene.folder.entries()) sawTemp = sawTemp || name.find(kTempFileMarker) != std::string::npos;
      if (!sawTemp) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(sawTemp) << "no temporary file appeared";
    ASSERT_EQ(::kill(render.pid(), signal), 0);
    const ProgramResult result = render.finish();
    EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
    // Its last line says so, on a line of its own.
    const std::string last = "tesselon-render: stopped by a signal; the file being written was removed\n";
    EXPECT_TRUE(result.err.ends_with(last)) << result.err;
    EXPECT_EQ(scene.folder.entries(), (std::vector<std::string>{"in.0001.png", "in.0002.png", "in.png", "out.png"}));
    EXPECT_EQ(readBytes(scene / "out.png"), old);
  }
}

}  // namespace
}  // namespace tesselon::testing
