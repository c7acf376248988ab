// tesselon-render on bad input: each case must end with the message users of such tools know,
// "tesselon-render: error: WHAT: reason", the right exit status, no crash, and the output
// folder exactly as it was (the existing output untouched, no temporary file left behind).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image_io/image_writer.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

// Exit status when the command line is understood but the run cannot be carried out: a missing or
// damaged input, an unusable output folder, a plug-in that refuses, an empty region of the render.
constexpr int kFailed = 1;
// Exit status when the command line itself is refused: an unknown or repeated option, a value out
// of range, or an output name whose format cannot be written.
constexpr int kUsage = 2;

// One row of the table is one test: a command line that must fail, and how. The parameterized test
// below prepares the files the rows name, so a row that needs a new kind of file needs it created
// there too.
struct BadRun {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> arguments;  // "$D" stands for the scratch folder
  int exitCode;
  // Searched for in the first line of standard error alone, so it must not span lines. A fragment
  // is enough; the fixed "tesselon-render: error: " prefix is checked separately.
  const char* mentions;  // text the message must contain
};

// Every case writes to $D/out.png unless it names an output of its own.
const BadRun kBadRuns[] = {
    {"MissingInput", {"$D/missing.png"}, kFailed, "missing.png: no such file"},
    {"InputIsAFolder", {"$D"}, kFailed, "is a folder"},
    {"CorruptInput", {"$D/corrupt.png"}, kFailed, "corrupt.png:"},
    {"TruncatedInput", {"$D/truncated.png"}, kFailed, "truncated.png: corrupt or truncated"},
    {"HugeDisplayWindow", {"$D/huge.exr"}, kFailed, "huge.exr: the image is 100000 x 100000"},
    {"InputBeyondPixelLimit", {"$D/good.png", "--max-pixels", "100"}, kFailed,
     "good.png: the image is 24 x 16 pixels, more than the limit of 100 pixels (--max-pixels raises it)"},
    {"ParameterNotANumber", {"$D/good.png", "--rotation", "abc"}, kUsage, "--rotation: \"abc\" is not a number"},
    {"ParameterAboveRange", {"$D/good.png", "--tile-size", "500"}, kUsage, "valid range of \"Tile Size\": 1 to 200"},
    {"ParameterBelowRange", {"$D/good.png", "--horizontal-scale", "-2000.5"}, kUsage, "-2000 to 2000"},
    {"KeyOutOfRange", {"$D/good.png", "--vertical-scale", "0:100,10:3000"}, kUsage, "3000 at frame 10"},
    {"CheckboxKeyNotOnOrOff", {"$D/good.png", "--cut-tiles=0:1,4:0.5"}, kUsage, "0 (off) or 1 (on)"},
    {"CheckboxOnAndOff", {"$D/good.png", "--cut-tiles", "--no-cut-tiles"}, kUsage, "--no-cut-tiles"},
    {"KeyframesOutOfOrder", {"$D/good.png", "--rotation", "10:0,5:90"}, kUsage, "--rotation:"},
    {"KeyframeWithoutValue", {"$D/good.png", "--rotation", "0:0,48:"}, kUsage, "--rotation:"},
    {"FrameRangeBackwards", {"$D/good.png", "-o", "$D/out.####.png", "--frames", "9-3"}, kUsage, "--frames:"},
    {"FrameRangeNotNumbers", {"$D/good.png", "-o", "$D/out.####.png", "--frames", "a-b"}, kUsage, "--frames:"},
    {"SequenceWithoutFrameField", {"$D/good.png", "--frames", "1-3"}, kUsage, "out.png: several frames need a frame field"},
    {"SequenceWithoutFrames", {"$D/good.png", "-o", "$D/out.####.png"}, kUsage, "needs the frames"},
    {"PatternWithUnknownField", {"$D/good.png", "-o", "$D/out.%s.png"}, kUsage, "out.%s.png"},
    {"OutputFolderMissing", {"$D/good.png", "-o", "$D/nowhere/out.png"}, kFailed, "nowhere does not exist"},
    {"OutputFolderIsAFile", {"$D/good.png", "-o", "$D/good.png/out.png"}, kFailed, "is not a folder"},
    {"UnknownOutputFormat", {"$D/good.png", "-o", "$D/out.xyz"}, kUsage, "out.xyz: unknown image format '.xyz'"},
    {"ReadOnlyOutputFormat", {"$D/good.png", "-o", "$D/out.psd"}, kUsage, "out.psd: PSD files (.psd) can be read but not written"},
    {"UnknownCompression", {"$D/good.png", "-o", "$D/out.exr", "--compression", "bogus"}, kUsage,
     "out.exr: --compression \"bogus\" is not one of OpenEXR's (none, rle, zip, zips, piz, pxr24, b44, b44a, dwaa or dwab)"},
    {"CompressionTheFormatHasNot", {"$D/good.png", "-o", "$D/out.bmp", "--compression", "rle"}, kUsage,
     "out.bmp: --compression \"rle\": BMP files have no compression to choose"},
    {"CompressionThePngFormatHasNot", {"$D/good.png", "-o", "$D/x.png", "--compression", "piz"}, kUsage,
     "x.png: --compression \"piz\" is not one of PNG's"},
    {"CompressionLevelWhereNoneIsTaken", {"$D/good.png", "-o", "$D/out.exr", "--compression", "piz:4"}, kUsage,
     "--compression \"piz:4\": piz takes no level after a colon"},
    {"SecondInputAfterDoubleDash", {"$D/good.png", "--", "$D/good.png"}, kUsage, "two inputs"},
    {"OutputWithoutExtension", {"$D/good.png", "-o", "$D/out"}, kUsage, "no file extension"},
    {"OutputIsAFolder", {"$D/good.png", "-o", "$D/folder.png"}, kFailed, "folder.png: is a folder"},
    {"NoOutput", {"$D/good.png", "-o", ""}, kUsage, "no output"},
    {"UnknownOption", {"$D/good.png", "--bogus"}, kUsage, "--bogus"},
    {"BadDepth", {"$D/good.png", "--depth", "12"}, kUsage, "--depth: \"12\" is not a depth"},
    {"DepthInBits", {"$D/good.png", "--depth", "32"}, kUsage, "--depth: \"32\" is not a depth (expected 8, 16 or float)"},
    {"MisspeltOption", {"$D/good.png", "--rotatoin", "5"}, kUsage, "unknown option --rotatoin (did you mean --rotation?)"},
    {"MisspeltOptionWithValue", {"$D/good.png", "--tile-szie=5"}, kUsage, "unknown option --tile-szie (did you mean --tile-size?)"},
    {"OptionGivenTwice", {"$D/good.png", "--rotation", "1", "--rotation", "2"}, kUsage, "--rotation is given more than once"},
    {"OptionWithoutValue", {"$D/good.png", "-o", "$D/out.png", "--rotation"}, kUsage, "--rotation needs a value"},
    {"NegatedSwitchWithValue", {"$D/good.png", "--no-cut-tiles=0"}, kUsage, "--no-cut-tiles takes no value"},
    {"SecondInput", {"$D/good.png", "$D/good.png"}, kUsage, "unexpected argument"},
    {"ForceAndNoClobber", {"$D/good.png", "--force", "--no-clobber"}, kUsage, "--force and --no-clobber contradict"},
    {"CompressionQualityZero", {"$D/good.png", "--compression-quality", "0"}, kUsage, "--compression-quality:"},
    {"ChunkBeyondTheParts", {"$D/good.png", "-o", "$D/out.####.png", "--frames", "1-3", "--chunk", "4/3"}, kUsage, "--chunk \"4/3\": the part"},
    {"ChunkNotKOfN", {"$D/good.png", "--chunk", "half"}, kUsage, "--chunk \"half\": expected K/N"},
    {"FrameListWithABadPiece", {"$D/good.png", "-o", "$D/out.####.png", "--frames", "1-3,x"}, kUsage, "--frames: frame range \"x\""},
    {"FrameListedTwice", {"$D/good.png", "-o", "$D/out.####.png", "--frames", "1-3,2"}, kUsage,
     "--frames: frame list \"1-3,2\": frame 2 is listed more than once"},
    {"UnknownColourSpace", {"$D/good.png", "--colorspace", "nosuch"}, kFailed, "--colorspace: no conversion from colour space sRGB to nosuch"},
    {"BadQuality", {"$D/good.png", "--quality", "best"}, kUsage, "--quality:"},
    {"RenderScaleAboveOne", {"$D/good.png", "--render-scale", "2/1"}, kUsage, "--render-scale:"},
    {"RenderScaleDecimalAboveOne", {"$D/good.png", "--render-scale", "1.5"}, kUsage, "--render-scale: render scale \"1.5\" is above 1/1"},
    {"InexactDecimalRatio", {"$D/good.png", "--pixel-aspect", "0.3333333333"}, kUsage,
     "--pixel-aspect: ratio \"0.3333333333\": no ratio of whole numbers up to 2147483647 is exactly 0.3333333333"},
    {"PixelAspectZero", {"$D/good.png", "--pixel-aspect", "0/1"}, kUsage, "--pixel-aspect:"},
    {"ThreadsZero", {"$D/good.png", "--threads", "0"}, kUsage, "--threads:"},
    {"EmptyRegion", {"$D/good.png", "--region", "4,4,4,8"}, kUsage, "--region:"},
    {"RegionWithLegacyRender", {"$D/good.png", "--region", "0,0,4,4", "--legacy-render"}, kUsage, "--region:"},
    {"RegionOutsideLayer", {"$D/good.png", "--region", "100,100,120,120"}, kFailed, "the render is empty"},
    {"PluginMissing", {"$D/good.png", "--plugin", "$D/missing.so"}, kFailed, "missing.so: no such plug-in file"},
    {"PluginNotALibrary", {"$D/good.png", "--plugin", "$D/corrupt.png"}, kFailed, "not a plug-in library"},
    {"PluginWithoutMainEntry", {"$D/good.png", "--plugin", TESSELON_NO_ENTRY_PLUGIN_PATH}, kFailed, "exports no MainEntry"},
    {"PluginRefusesSmartRender",
     {"$D/good.png", "--plugin", TESSELON_FAILING_PLUGIN_PATH},
     kFailed,
     "answered PF_Cmd_SMART_PRE_RENDER (23) with PF_Err_OUT_OF_MEMORY (4)"},
    {"PluginRefusesRender",
     {"$D/good.png", "--plugin", TESSELON_FAILING_PLUGIN_PATH, "--legacy-render"},
     kFailed,
     "answered PF_Cmd_RENDER (11) with PF_Err_OUT_OF_MEMORY (4)"},
    {"PluginWithoutSmartRender",
     {"$D/good.png", "--plugin", TESSELON_NO_CAPABILITIES_PLUGIN_PATH},
     kFailed,
     "does not declare PF_OutFlag2_SUPPORTS_SMART_RENDER; use --legacy-render"},
    {"PluginWithoutDeepColour",
     {"$D/good.png", "--plugin", TESSELON_NO_CAPABILITIES_PLUGIN_PATH, "--legacy-render", "--depth", "16"},
     kFailed,
     "does not declare PF_OutFlag_DEEP_COLOR_AWARE"},
    {"PluginWithoutFloatColour",
     {"$D/good.png", "--plugin", TESSELON_NO_CAPABILITIES_PLUGIN_PATH, "--legacy-render", "--depth", "float"},
     kFailed,
     "does not declare PF_OutFlag2_FLOAT_COLOR_AWARE"},
    {"PluginRefusesParameterSetup",
     {"$D/good.png", "--plugin", TESSELON_REFUSES_PARAMS_PLUGIN_PATH},
     kFailed,
     "answered PF_Cmd_PARAMS_SETUP (4) with PF_Err_INTERNAL_STRUCT_DAMAGED (512)"},
};

// Turns a table argument into a real one: "$D/good.png" becomes the scratch folder's path followed
// by "/good.png". An argument without the mark, such as "--rotation", comes back unchanged.
std::string substituted(const std::string& argument, const ScratchFolder& folder) {
  std::string out = argument;
  // Replaces the first "$D" alone, which suffices because no argument in the table holds two. The
  // 2 is the length of the mark.
  if (const std::size_t at = out.find("$D"); at != std::string::npos) out.replace(at, 2, folder.path().string());
  return out;
}

// Adds nothing to GoogleTest's base; it exists to carry a row of the table to the test through
// GetParam.
class RenderCommandErrors : public ::testing::TestWithParam<BadRun> {};

// Builds the same set of good and bad files for each row, records the folder, runs the renderer
// once, then checks the status, the message and that the folder is unchanged.
TEST_P(RenderCommandErrors, ReportsTheFaultAndLeavesTheOutputFolderAsItWas) {
  const BadRun& run = GetParam();
  ScratchFolder folder;
  // 24 x 16 is 384 pixels, which the rows rely on: it exceeds the --max-pixels limit of 100, and
  // the region starting at 100,100 lies wholly outside it.
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), folder / "good.png"));
  // The existing output is 5 x 3, unlike the 24 x 16 input, so a render that replaced it could not
  // pass for the old file.
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 5, 3), folder / "out.png"));
  const std::vector<uint8_t> good = readBytes(folder / "good.png");
  // The first half keeps the PNG signature, so the file is still recognised as PNG and the fault
  // shows while it is being read. The cast makes the offset signed, as iterator arithmetic
  // expects.
  writeBytes(folder / "truncated.png", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
  // A PNG begins with the byte 0x89, so this content fails from its first byte despite the name.
  // It also serves as the plug-in that is not a library.
  writeBytes(folder / "corrupt.png", std::vector<uint8_t>(300, 0x5a));
  // The folder carries a .png name so that the extension is accepted and the complaint is about
  // its being a folder, not about an unknown format.
  std::filesystem::create_directory(folder / "folder.png");
  OIIO::ImageSpec huge(1, 1, 4, OIIO::TypeDesc::FLOAT);  // one pixel shown in 100000 x 100000
  // The file stays tiny while its display window claims 10,000,000,000 pixels; as four floats each
  // that would be 160 GB, so the size has to be refused before a buffer for it is made.
  huge.full_width = huge.full_height = 100000;
  const float onePixel[4] = {1, 1, 1, 1};
  writeRaw(folder / "huge.exr", huge, onePixel, OIIO::TypeDesc::FLOAT);
  // Both snapshots are taken after the last file is prepared and before the run; a file added to
  // the set later than this would look like something the renderer left behind.
  const std::vector<uint8_t> existing = readBytes(folder / "out.png");
  const std::vector<std::string> before = folder.entries();

  std::vector<std::string> arguments;
  bool namesOutput = false;
  for (const std::string& a : run.arguments) {
    // Looks for "-o" as a whole argument, the one spelling of the output option that the rows use.
    namesOutput = namesOutput || a == "-o";
    arguments.push_back(substituted(a, folder));
  }
  // The default output goes at the end, which matters for a row whose last option lacks its value:
  // "--rotation" would take "-o" as its next argument. That row therefore names its output itself,
  // as does the row with an empty output name.
  if (!namesOutput) {
    arguments.push_back("-o");
    arguments.push_back((folder / "out.png").string());
  }
  const ProgramResult result = runRenderer(arguments);

  // A crash gives exitCode -1, which matches neither expected status, so this also catches a
  // renderer that dies instead of reporting.
  EXPECT_EQ(result.exitCode, run.exitCode) << result.err;
  // The match is tied to position 0: a warning or progress text printed before the error fails the
  // test.
  EXPECT_EQ(result.err.rfind("tesselon-render: error: ", 0), 0u) << result.err;
  // One line says it all (the sanitizers may add their own report after it).
  const std::string firstLine = result.err.substr(0, result.err.find('\n'));
  // On a mismatch the whole of standard error is shown, not just the line searched, so that a
  // report from the sanitizers is visible too.
  EXPECT_NE(firstLine.find(run.mentions), std::string::npos) << "wanted \"" << run.mentions << "\" in:\n" << result.err;
  EXPECT_EQ(result.out, "");
  // Comparing the entries reveals a partial output or a temporary file that remained, including
  // for rows that name another output.
  EXPECT_EQ(folder.entries(), before);
  // The list of entries would not show an overwritten file, so the old output's bytes are compared
  // as well.
  EXPECT_EQ(readBytes(folder / "out.png"), existing);
}

// Names the tests after their rows instead of numbering them, so one case can be picked with a
// filter such as *MissingInput, and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(BadInput, RenderCommandErrors, ::testing::ValuesIn(kBadRuns),
                         [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesselon::testing

namespace tesselon::testing {
namespace {

// Root writes anywhere, so this runs only for ordinary users.
TEST(RenderCommandErrorsAsUser, AFolderWithoutWritePermissionIsReportedBeforeRendering) {
  // The effective user decides, since that is the identity the system checks for file access.
  // GTEST_SKIP leaves the test here, before a folder is made.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 8, 8), folder / "in.png"));
  std::filesystem::create_directory(folder / "locked");
  // Read and execute without write: the folder can be listed and entered, but no file can be
  // created in it. The input lies outside it, so reading that is unaffected.
  std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const ProgramResult result = runRenderer({(folder / "in.png").string(), "-o", (folder / "locked" / "out.png").string()});
  // Write permission is given back before the checks, whatever the run did, so that the scratch
  // folder can be removed even if something was left inside.
  std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
  // Status 1 as for the other output folder faults: the command line is valid, and the place it
  // names cannot be used.
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("is not writable"), std::string::npos) << result.err;
  // Neither the output nor a temporary file may be in the folder after the refusal.
  EXPECT_TRUE(std::filesystem::is_empty(folder / "locked"));
}

}  // namespace
}  // namespace tesselon::testing
