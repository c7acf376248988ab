// tesselon-contact-sheet as users run it: a sheet never replaces one of its own pictures, and
// a write past the file-size limit keeps the old sheet and leaves no temporary file, with
// SIGXFSZ ignored or at its default.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image_io/image_writer.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/program_runner.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kContactSheetPath = TESSELON_CONTACT_SHEET_PATH;

struct SheetOverInput {
  const char* name;
  const char* output;  // in the scratch folder, which holds a.png, b.png and link.png -> a.png
};

TEST(ContactSheetCommand, RefusesToWriteTheSheetOverOneOfItsPictures) {
  const SheetOverInput cases[] = {{"TheSameName", "a.png"}, {"AnotherNameOfIt", "./b.png"}, {"ALinkToIt", "link.png"}};
  for (const SheetOverInput& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 12, 8), folder / "a.png"));
    ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 6, 4), folder / "b.png"));
    fs::create_symlink("a.png", folder / "link.png");
    const std::vector<uint8_t> a = readBytes(folder / "a.png"), b = readBytes(folder / "b.png");
    const std::string output = (folder / c.output).string();
    const ProgramResult result =
        runProgram(kContactSheetPath, {"-o", output, (folder / "a.png").string(), "a", (folder / "b.png").string(), "b"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("tesselon-contact-sheet: error: " + output + ": is also an input of the sheet"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(readBytes(folder / "a.png"), a);
    EXPECT_EQ(readBytes(folder / "b.png"), b);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.png", "b.png", "link.png"}));
  }
}

TEST(ContactSheetCommand, PastTheFileSizeLimitKeepsTheOldSheetAndLeavesNothing) {
  constexpr uint64_t kLimit = 8 * 1024;
  for (const bool ignoredByParent : {true, false}) {
    SCOPED_TRACE(ignoredByParent ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
    ScratchFolder folder;
    ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 64, 48), folder / "in.png"));
    ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 5, 3), folder / "sheet.png"));
    const std::vector<uint8_t> old = readBytes(folder / "sheet.png");
    const std::vector<std::string> arguments = {"-o", (folder / "sheet.png").string(), (folder / "in.png").string(), "in"};
    const ProgramResult result = runProgram(kContactSheetPath, arguments, fileSizeLimited(kLimit, ignoredByParent));
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("sheet.png: cannot write the image (File too large)"), std::string::npos) << result.err;
    EXPECT_EQ(readBytes(folder / "sheet.png"), old);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.png", "sheet.png"}));
    // Without the limit the same sheet is written: the limit is what made it fail.
    ASSERT_EQ(runProgram(kContactSheetPath, arguments).exitCode, 0);
    EXPECT_NE(readBytes(folder / "sheet.png"), old);
  }
}

}  // namespace
}  // namespace tesselon::testing
