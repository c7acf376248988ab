// tesselon-render when writing an output fails part way, in every way a write can fail from
// outside: the process's file-size limit (ulimit -f) and a file system that fills up. Each
// format's writer meets the failure differently (some report success on a short write, libjpeg
// ends the process); the renderer reports it in its own words with the system's reason, exits 1,
// leaves the old file byte for byte as it was and no temporary file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "image_io/image_writer.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

// PNG's and BMP's writers take a short write as done, JPEG's ends the process on one, TIFF's
// and OpenEXR's report it; SGI's writer opens its file by name (no checked descriptor for it).
const char* const kFormats[] = {"png", "bmp", "jpg", "tif", "exr", "sgi"};

// The built-in pattern at a quarter of its size, 16 bits where the format holds them: every
// format's file is well above the limits below.
std::vector<std::string> renderTo(const std::string& output) {
  return {"-o", output, "--depth", "16", "--render-scale", "1/4"};
}

// Every line the renderer printed is its own: no library speaks for itself.
void expectOwnLinesOnly(const std::string& err) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("tesselon-render: ", 0), 0u) << "a line not in the renderer's words: " << line;
  }
}

void expectFailedWrite(const ProgramResult& result, const std::string& output, const std::string& reason) {
  EXPECT_EQ(result.exitCode, 1) << result.err;
  const std::string wanted = "tesselon-render: error: " + output + ": cannot write the image (" + reason + ")";
  EXPECT_NE(result.err.find(wanted), std::string::npos) << "wanted \"" << wanted << "\" in:\n" << result.err;
  expectOwnLinesOnly(result.err);
}

// An old output (a small image of its format) and nothing else in a folder of its own.
struct OldOutput {
  ScratchFolder folder;
  std::string name;
  std::vector<uint8_t> bytes;
  explicit OldOutput(const std::string& extension) : name("out." + extension) {
    EXPECT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 6, 4), folder / name));
    bytes = readBytes(folder / name);
  }
  std::string path() const { return (folder / name).string(); }
};

struct FileSizeCase {
  const char* name;
  bool ignoredByParent;  // SIGXFSZ ignored before the renderer starts, as `trap '' XFSZ` does
};

// With SIGXFSZ at its default a write past the limit would end the process where it stands;
// the renderer ignores the signal itself, so both report the failure alike.
const FileSizeCase kFileSizeCases[] = {{"SignalIgnored", true}, {"SignalAtItsDefault", false}};

TEST(RenderCommandWriteFailures, PastTheFileSizeLimitKeepTheOldFileAndLeaveNothing) {
  constexpr uint64_t kLimit = 16 * 1024;
  for (const FileSizeCase& c : kFileSizeCases) {
    for (const char* extension : kFormats) {
      SCOPED_TRACE(std::string(c.name) + ", " + extension);
      const OldOutput old(extension);
      ASSERT_LT(old.bytes.size(), kLimit);
      const ProgramResult result =
          runProgram(kRendererPath, renderTo(old.path()), fileSizeLimited(kLimit, c.ignoredByParent));
      expectFailedWrite(result, old.path(), "File too large");
      EXPECT_EQ(readBytes(old.path()), old.bytes);
      EXPECT_EQ(old.folder.entries(), std::vector<std::string>{old.name});
    }
  }
}

// A file exactly as large as the limit is written, one byte more than the limit is refused:
// TIFF and SGI, whose writers open their file by name, are written in memory and checked.
TEST(RenderCommandWriteFailures, AFileOfExactlyTheLimitIsWrittenAndOneByteMoreIsNot) {
  for (const char* extension : {"tif", "sgi"}) {
    SCOPED_TRACE(extension);
    const OldOutput old(extension);
    ScratchFolder unlimited;
    const std::string measured = (unlimited / (std::string("out.") + extension)).string();
    ASSERT_EQ(runRenderer(renderTo(measured)).exitCode, 0);
    const uint64_t size = fs::file_size(measured);
    const ProgramResult over = runProgram(kRendererPath, renderTo(old.path()), fileSizeLimited(size - 1, false));
    expectFailedWrite(over, old.path(), "File too large");
    EXPECT_EQ(readBytes(old.path()), old.bytes);
    const ProgramResult exact = runProgram(kRendererPath, renderTo(old.path()), fileSizeLimited(size, false));
    EXPECT_EQ(exact.exitCode, 0) << exact.err;
    EXPECT_EQ(readBytes(old.path()), readBytes(measured));
    EXPECT_EQ(old.folder.entries(), std::vector<std::string>{old.name});
  }
}

// The same render without a limit writes every format: the limit is what made them fail.
TEST(RenderCommandWriteFailures, TheSameRendersSucceedWithoutALimit) {
  for (const char* extension : kFormats) {
    SCOPED_TRACE(extension);
    const OldOutput old(extension);
    const ProgramResult result = runRenderer(renderTo(old.path()));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readExisting(old.path()).width(), 480);
    EXPECT_EQ(old.folder.entries(), std::vector<std::string>{old.name});
  }
}

// A file system with too little room for the new file: a tmpfs of 16 KiB mounted inside a
// mount namespace of the renderer's own (unshare --mount), so that nothing of it is seen
// outside; the old file and the folder's listing are copied out before the namespace ends.
// Mounting takes root, or user namespaces where the system allows them; elsewhere it skips.
TEST(RenderCommandWriteFailures, OnAFullFileSystemKeepTheOldFileAndLeaveNothing) {
  const std::string unshare = "/usr/bin/unshare";
  if (!fs::exists(unshare)) GTEST_SKIP() << unshare << " (util-linux) is not installed";
  const bool root = ::geteuid() == 0;
  for (const char* extension : kFormats) {
    SCOPED_TRACE(extension);
    const OldOutput old(extension);
    const ScratchFolder seen;
    fs::create_directory(seen / "small");
    const std::string small = (seen / "small").string(), output = small + "/" + old.name;
    constexpr int kCannotMount = 77;
    std::string script =
        "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 77\n"
        "cp \"$2\" \"$1/\"\n"
        "shift 2\n";
    script += "\"$@\"; echo $? > \"" + (seen / "status").string() + "\"\n";
    script += "ls -A \"" + small + "\" > \"" + (seen / "listing").string() + "\"\n";
    script += "cp \"" + output + "\" \"" + (seen / "after").string() + "\"\n";
    std::vector<std::string> arguments;
    if (!root) arguments = {"--user", "--map-root-user"};
    arguments.insert(arguments.end(), {"--mount", "--propagation", "private", "sh", "-c", script, "sh", small,
                                       old.path(), kRendererPath});
    for (const std::string& a : renderTo(output)) arguments.push_back(a);
    const ProgramResult shell = runProgram(unshare, arguments);
    if (shell.exitCode == kCannotMount || (shell.exitCode != 0 && !fs::exists(seen / "status"))) {
      GTEST_SKIP() << "no tmpfs can be mounted in a private mount namespace here (root or user namespaces "
                      "needed): "
                   << shell.err;
    }
    ASSERT_EQ(shell.exitCode, 0) << shell.err;
    const std::vector<uint8_t> status = readBytes(seen / "status");
    ProgramResult result;
    result.exitCode = std::stoi(std::string(status.begin(), status.end()));
    result.err = shell.err;
    expectFailedWrite(result, output, "No space left on device");
    const std::vector<uint8_t> listing = readBytes(seen / "listing");
    EXPECT_EQ(std::string(listing.begin(), listing.end()), old.name + "\n");
    EXPECT_EQ(readBytes(seen / "after"), old.bytes);
  }
}

}  // namespace
}  // namespace tesselon::testing
