// tesselon-render is honest about formats: what is exact is tested exactly; where the output
// format cannot hold the render's depth, alpha or colour space it says so in one warning line
// (and with --strict refuses, writing nothing); outputs are tagged with the colour space of
// what they hold, and --colorspace converts as oiiotool does.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "image_io/image_writer.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

struct FileValues {
  OIIO::ImageSpec description;
  std::vector<float> values;  // as OpenImageIO reads them, interleaved
};

FileValues readValues(const fs::path& path) {
  FileValues file;
  auto input = OIIO::ImageInput::open(path.string());
  EXPECT_TRUE(input) << path;
  if (!input) return file;
  file.description = input->spec();
  const OIIO::ImageSpec& d = file.description;
  file.values.resize(std::size_t(d.width) * std::size_t(d.height) * std::size_t(d.nchannels));
  EXPECT_TRUE(input->read_image(0, 0, 0, file.description.nchannels, OIIO::TypeDesc::FLOAT, file.values.data()));
  return file;
}

std::vector<uint16_t> read16(const fs::path& path) {
  auto input = OIIO::ImageInput::open(path.string());
  EXPECT_TRUE(input) << path;
  std::vector<uint16_t> values;
  if (!input) return values;
  values.resize(std::size_t(input->spec().width) * std::size_t(input->spec().height) * std::size_t(input->spec().nchannels));
  EXPECT_EQ(input->spec().format, OIIO::TypeDesc::UINT16) << path;
  EXPECT_TRUE(input->read_image(0, 0, 0, input->spec().nchannels, OIIO::TypeDesc::UINT16, values.data()));
  return values;
}

// Every 16-bit file value once, as a grey ramp with alpha: 256 x 256 pixels.
void writeRamp16(const fs::path& path) {
  std::vector<uint16_t> values;
  for (uint32_t v = 0; v < 65536; ++v) values.insert(values.end(), {uint16_t(v), uint16_t(65535 - v), uint16_t(v), 65535});
  writeRaw(path, OIIO::ImageSpec(256, 256, 4, OIIO::TypeDesc::UINT16), values.data(), OIIO::TypeDesc::UINT16);
}

// The host holds 32769 levels, a 16-bit file 65536: through the host's 16 bits a value comes
// back within one level (and exactly for the values the host can hold), through float exactly.
TEST(RenderCommandDepths, SixteenBitFilesComeBackWithinOneLevelOrExactlyThroughFloat) {
  ScratchFolder folder;
  writeRamp16(folder / "ramp.png");
  const std::vector<uint16_t> in = read16(folder / "ramp.png");

  const ProgramResult sixteen = runRenderer({(folder / "ramp.png").string(), "-o", (folder / "16.png").string()});
  ASSERT_EQ(sixteen.exitCode, 0) << sixteen.err;
  EXPECT_EQ(sixteen.err, "");
  const std::vector<uint16_t> out = read16(folder / "16.png");
  ASSERT_EQ(out.size(), in.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    ASSERT_LE(std::abs(int(out[i]) - int(in[i])), 1) << "value " << in[i];
    changed += out[i] != in[i];
  }
  EXPECT_GT(changed, 0u);  // so the README may not call it exact

  // Float to PNG is 16-bit in the file: the warning says so, the values are exact.
  const ProgramResult viaFloat =
      runRenderer({(folder / "ramp.png").string(), "-o", (folder / "float.png").string(), "--depth", "float"});
  ASSERT_EQ(viaFloat.exitCode, 0) << viaFloat.err;
  EXPECT_NE(viaFloat.err.find("warning: " + (folder / "float.png").string() + ": PNG cannot hold float values"),
            std::string::npos)
      << viaFloat.err;
  EXPECT_EQ(read16(folder / "float.png"), in);
}

// 8-bit and float files come back exactly (the format table of render_command_test.cpp shows
// them through every format); every 8-bit value also survives a 16-bit render and file.
TEST(RenderCommandDepths, EightBitValuesSurviveASixteenBitRender) {
  ScratchFolder folder;
  std::vector<uint8_t> values;
  for (uint32_t v = 0; v < 256; ++v) values.insert(values.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), 255});
  writeRaw(folder / "in.png", OIIO::ImageSpec(16, 16, 4, OIIO::TypeDesc::UINT8), values.data(), OIIO::TypeDesc::UINT8);
  const ProgramResult up = runRenderer({(folder / "in.png").string(), "-o", (folder / "16.tif").string(), "--depth", "16"});
  ASSERT_EQ(up.exitCode, 0) << up.err;
  const ProgramResult down = runRenderer({(folder / "16.tif").string(), "-o", (folder / "8.png").string(), "--depth", "8"});
  ASSERT_EQ(down.exitCode, 0) << down.err;
  EXPECT_TRUE(samePixels(readExisting(folder / "8.png"), readExisting(folder / "in.png")));
}

// Grey and RGB files come out RGBA: the effect's gaps between tiles are transparent.
TEST(RenderCommandDepths, OutputsCarryAlphaWhateverTheInputsChannels) {
  ScratchFolder folder;
  const std::vector<uint8_t> grey(8 * 8, 128);
  writeRaw(folder / "grey.png", OIIO::ImageSpec(8, 8, 1, OIIO::TypeDesc::UINT8), grey.data(), OIIO::TypeDesc::UINT8);
  const ProgramResult result = runRenderer({(folder / "grey.png").string(), "-o", (folder / "out.png").string(),
                                            "--horizontal-scale", "50", "--tile-size", "50"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const FileValues out = readValues(folder / "out.png");
  EXPECT_EQ(out.description.nchannels, 4);
  bool transparent = false;
  for (std::size_t i = 3; i < out.values.size(); i += 4) transparent = transparent || out.values[i] < 1.0f;
  EXPECT_TRUE(transparent);
}

struct LossyOutput {
  const char* name;
  std::vector<std::string> arguments;  // after INPUT -o $D/OUTPUT
  const char* output;
  const char* fault;    // after "warning: $D/OUTPUT: " or "error: $D/OUTPUT: "
  const char* instead;  // the warning's end: what is written instead
  const char* input = "in.png";
};

// The inputs are opaque, an 8-bit PNG and a linear float OpenEXR; shrunken cut tiles leave
// transparent gaps.
const LossyOutput kLossy[] = {
    {"FloatToPng", {"--depth", "float"}, "out.png", "PNG cannot hold float values", "; the render is written as 16-bit"},
    {"SixteenBitsToJpeg", {"--depth", "16"}, "out.jpg", "JPEG cannot hold 16-bit values", "; the render is written as 8-bit"},
    {"FloatToTarga", {"--depth", "float"}, "out.tga", "Targa cannot hold float values", "; the render is written as 8-bit"},
    {"AlphaToJpeg", {"--horizontal-scale", "50"}, "out.jpg", "JPEG holds no alpha",
     "; the render's transparent parts are written over black"},
    // PNM's values are Rec. 709's; converted to it, alpha is the one thing lost.
    {"AlphaToPpm", {"--horizontal-scale", "50", "--colorspace", "Rec709", "--depth", "8"}, "out.ppm", "PNM holds no alpha",
     "; the render's transparent parts are written over black", "in.exr"},
    {"SrgbToOpenExr", {}, "out.exr", "OpenEXR files are read as Linear, but the render holds sRGB values",
     " (--colorspace Linear converts them)"},
};

class RenderCommandLossyFormats : public ::testing::TestWithParam<LossyOutput> {};

TEST_P(RenderCommandLossyFormats, WarnOnceOrWithStrictRefuseAndWriteNothing) {
  const LossyOutput& c = GetParam();
  ScratchFolder folder;
  std::vector<uint8_t> opaque(24 * 16 * 3, 200);
  writeRaw(folder / "in.png", OIIO::ImageSpec(24, 16, 3, OIIO::TypeDesc::UINT8), opaque.data(), OIIO::TypeDesc::UINT8);
  std::vector<float> linear(24 * 16 * 3, 0.25f);
  writeRaw(folder / "in.exr", OIIO::ImageSpec(24, 16, 3, OIIO::TypeDesc::FLOAT), linear.data(), OIIO::TypeDesc::FLOAT);
  std::vector<std::string> arguments = {(folder / c.input).string(), "-o", (folder / c.output).string()};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const std::string warning =
      "tesselon-render: warning: " + (folder / c.output).string() + ": " + c.fault + c.instead + "\n";

  const ProgramResult warned = runRenderer(arguments);
  ASSERT_EQ(warned.exitCode, 0) << warned.err;
  EXPECT_EQ(warned.err.rfind(warning, 0), 0u) << "wanted \"" << warning << "\" in:\n" << warned.err;
  EXPECT_EQ(std::count(warned.err.begin(), warned.err.end(), '\n'), 1) << warned.err;
  EXPECT_TRUE(fs::exists(folder / c.output));

  fs::remove(folder / c.output);
  arguments.push_back("--strict");
  const ProgramResult refused = runRenderer(arguments);
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_EQ(refused.err,
            "tesselon-render: error: " + (folder / c.output).string() + ": " + c.fault + " (--strict: nothing was written)\n");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.exr", "in.png"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderCommandLossyFormats, ::testing::ValuesIn(kLossy),
                         [](const ::testing::TestParamInfo<LossyOutput>& info) { return std::string(info.param.name); });

// What a format holds raises no warning: 8-bit opaque JPEG, float OpenEXR from linear input.
TEST(RenderCommandFormats, FormatsThatHoldTheRenderRaiseNoWarning) {
  ScratchFolder folder;
  std::vector<uint8_t> opaque(24 * 16 * 3, 200);
  writeRaw(folder / "in.png", OIIO::ImageSpec(24, 16, 3, OIIO::TypeDesc::UINT8), opaque.data(), OIIO::TypeDesc::UINT8);
  std::vector<float> linear(24 * 16 * 4, 0.25f);
  writeRaw(folder / "in.exr", OIIO::ImageSpec(24, 16, 4, OIIO::TypeDesc::FLOAT), linear.data(), OIIO::TypeDesc::FLOAT);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"in.png", "out.jpg"}, {"in.png", "out.tif", "--depth", "float"}, {"in.exr", "out.exr"},
        {"in.png", "out.exr", "--colorspace", "linear"}}) {
    std::vector<std::string> run = {(folder / arguments[0]).string(), "-o", (folder / arguments[1]).string()};
    run.insert(run.end(), arguments.begin() + 2, arguments.end());
    const ProgramResult result = runRenderer(run);
    EXPECT_EQ(result.exitCode, 0) << arguments[1] << ": " << result.err;
    EXPECT_EQ(result.err, "") << arguments[1];
  }
}

// As oiiotool copies it: a half OpenEXR stays half at its own depth, and --depth float makes it float.
TEST(RenderCommandFormats, HalfOpenExrStaysHalfAtItsOwnDepth) {
  ScratchFolder folder;
  std::vector<float> values(12 * 8 * 4, 0.375f);
  writeRaw(folder / "in.exr", OIIO::ImageSpec(12, 8, 4, OIIO::TypeDesc::HALF), values.data(), OIIO::TypeDesc::FLOAT);
  const ProgramResult own = runRenderer({(folder / "in.exr").string(), "-o", (folder / "half.exr").string()});
  ASSERT_EQ(own.exitCode, 0) << own.err;
  EXPECT_EQ(own.err, "");
  const ProgramResult widened =
      runRenderer({(folder / "in.exr").string(), "-o", (folder / "float.exr").string(), "--depth", "float"});
  ASSERT_EQ(widened.exitCode, 0) << widened.err;
  EXPECT_EQ(readValues(folder / "half.exr").description.format, OIIO::TypeDesc::HALF);
  EXPECT_EQ(readValues(folder / "float.exr").description.format, OIIO::TypeDesc::FLOAT);
  EXPECT_EQ(readValues(folder / "half.exr").values, readValues(folder / "in.exr").values);
}

// The bits of a file's values as OpenImageIO reads them into half.
std::vector<uint16_t> readHalfBits(const fs::path& path) {
  std::vector<uint16_t> bits;
  auto input = OIIO::ImageInput::open(path.string());
  EXPECT_TRUE(input) << path;
  if (!input) return bits;
  const OIIO::ImageSpec& d = input->spec();
  bits.resize(std::size_t(d.width) * std::size_t(d.height) * std::size_t(d.nchannels));
  EXPECT_TRUE(input->read_image(0, 0, 0, d.nchannels, OIIO::TypeDesc::HALF, bits.data()));
  return bits;
}

// A half OpenEXR is widened to float as it is read and rounded back to half as it is written,
// here and not by OpenImageIO: every finite half value comes through a copy unchanged, and
// with other alphas the half file holds what OpenImageIO makes of the float file's values.
TEST(RenderCommandFormats, HalfOpenExrValuesAreRoundedAsOpenImageIORoundsThem) {
  ScratchFolder folder;
  // Alphas of the lower half's rows: fractions, the smallest normal and a denormal, above 1,
  // negative and zero (premultiplied values a copy divides and multiplies again).
  const uint16_t kAlphas[] = {0x3800, 0x3400, 0x2E66, 0x399A, 0x1A24, 0x0400, 0x0001, 0x4000, 0xB800, 0x0000, 0x3555};
  std::vector<uint16_t> values;
  for (uint32_t v = 0; v < 65536; ++v) {
    // Each finite half in red, the others in reverse and in another order; no NaN or infinity.
    auto finite = [](uint32_t b) { return uint16_t((b & 0x7C00) == 0x7C00 ? 0x3C00 : b); };
    const uint32_t row = v / 256;
    const uint16_t alpha = row < 128 ? uint16_t(0x3C00) : kAlphas[row % std::size(kAlphas)];
    values.insert(values.end(), {finite(v), finite(65535 - v), finite((v * 7919u) & 0xFFFF), alpha});
  }
  writeRaw(folder / "in.exr", OIIO::ImageSpec(256, 256, 4, OIIO::TypeDesc::HALF), values.data(), OIIO::TypeDesc::HALF);
  for (const char* out : {"half.exr", "float.exr"}) {
    std::vector<std::string> run = {(folder / "in.exr").string(), "-o", (folder / out).string()};
    if (std::string(out) == "float.exr") run.insert(run.end(), {"--depth", "float"});
    const ProgramResult result = runRenderer(run);
    ASSERT_EQ(result.exitCode, 0) << out << ": " << result.err;
  }
  const FileValues in = readValues(folder / "in.exr"), widened = readValues(folder / "float.exr");
  ASSERT_EQ(widened.description.format, OIIO::TypeDesc::FLOAT);
  ASSERT_EQ(widened.values.size(), in.values.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < in.values.size() / 2; ++i) {  // the rows of alpha 1
    if (std::memcmp(&in.values[i], &widened.values[i], sizeof(float)) != 0 && differing++ < 5) {
      ADD_FAILURE() << "value " << i << ": read " << in.values[i] << ", rendered " << widened.values[i];
    }
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(readValues(folder / "half.exr").description.format, OIIO::TypeDesc::HALF);
  const std::vector<uint16_t> half = readHalfBits(folder / "half.exr"), rounded = readHalfBits(folder / "float.exr");
  ASSERT_EQ(half.size(), rounded.size());
  differing = 0;
  for (std::size_t i = 0; i < half.size(); ++i) {
    if (half[i] != rounded[i] && differing++ < 5) {
      ADD_FAILURE() << "value " << i << ": written 0x" << std::hex << half[i] << ", OpenImageIO rounds to 0x"
                    << rounded[i] << std::dec;
    }
  }
  EXPECT_EQ(differing, 0u);
  // The rows of alpha 1 keep their stored bits.
  EXPECT_TRUE(std::equal(half.begin(), half.begin() + std::ptrdiff_t(half.size() / 2), values.begin()));
}

// Float pixels a premultiplied OpenEXR holds outside alpha in (0, 1]: light at alpha 0 (glow),
// negative alpha, denormal alpha, alpha above 1 and colour that a tiny alpha would divide past
// the largest float. Through a render that copies they come back as stored, finite.
TEST(RenderCommandFormats, FloatAlphaOutsideZeroToOneComesBackAsStoredAndFinite) {
  const float kDenormal = 2.25e-41f;
  const std::vector<std::vector<float>> pixels = {
      {0.5f, 0.25f, 2.0f, 0.0f},     // glow
      {0.5f, -0.5f, 0.25f, -0.5f},   // negative alpha
      {0.5f, 0.5f, 0.5f, kDenormal},  // denormal alpha
      {3.0f, 1.5f, 0.75f, 2.25f},    // alpha above 1
      {3e38f, 1.0f, -3e38f, 2e-38f},  // a quotient past the largest float, held at it: finite only
      {0.3f, 0.2f, 0.1f, 0.7f},      // an ordinary pixel
      {-0.0f, 0.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 0.0f, 1.0f},
  };
  std::vector<float> stored;
  for (const auto& p : pixels) stored.insert(stored.end(), p.begin(), p.end());
  ScratchFolder folder;
  writeRaw(folder / "in.exr", OIIO::ImageSpec(int(pixels.size()), 1, 4, OIIO::TypeDesc::FLOAT), stored.data(),
           OIIO::TypeDesc::FLOAT);
  const ProgramResult result = runRenderer({(folder / "in.exr").string(), "-o", (folder / "out.exr").string()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<float> back = readValues(folder / "out.exr").values;
  ASSERT_EQ(back.size(), stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_TRUE(std::isfinite(back[i])) << "pixel " << i / 4 << " channel " << i % 4 << ": " << back[i];
    // Exactly where no division takes place; within the rounding of a division and a product elsewhere.
    if (i / 4 != 4) {
      EXPECT_FLOAT_EQ(back[i], stored[i]) << "pixel " << i / 4 << " channel " << i % 4;
    }
    if (i / 4 < 3) {
      EXPECT_EQ(back[i], stored[i]) << "pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

// Formats whose writers have limits of their own: HEIF from images under 64 pixels wide (its
// writer reads 256 bytes a row), JPEG 2000 from 32 pixels a side (smaller ones are refused, as
// the writer makes files that do not read); none of it needs $TMPDIR.
TEST(RenderCommandFormats, WritersWithLimitsOfTheirOwnWriteFilesThatReadOrRefuse) {
  struct Case {
    const char* output;
    int32_t width, height;
    const char* refusal;  // empty: written, and read back at its size
  };
  const Case cases[] = {
      {"small.heic", 3, 2, ""},          {"narrow.heic", 60, 34, ""},
      {"jp2.jp2", 60, 34, ""},           {"square.jp2", 32, 32, ""},
      {"low.jp2", 64, 31, "the image is 64 x 31; JPEG 2000 images are written at least 32 pixels wide and high"},
      {"tiny.jp2", 1, 1, "the image is 1 x 1; JPEG 2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    ScratchFolder folder;
    ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, c.width, c.height), folder / "in.png"));
    const std::string output = (folder / c.output).string();
    const ProgramResult result =
        runProgram("/usr/bin/env", {"TMPDIR=" + (folder / "no-such-folder").string(), kRendererPath,
                                    (folder / "in.png").string(), "-o", output});
    if (*c.refusal == '\0') {
      ASSERT_EQ(result.exitCode, 0) << result.err;
      const Image back = readExisting(output);
      EXPECT_EQ(back.width(), c.width);
      EXPECT_EQ(back.height(), c.height);
    } else {
      EXPECT_EQ(result.exitCode, 1) << result.err;
      EXPECT_NE(result.err.find(output + ": " + c.refusal), std::string::npos) << result.err;
      EXPECT_EQ(folder.entries(), std::vector<std::string>{"in.png"});
    }
  }
}

// What --list-formats says of each extension.
struct ListedExtensions {
  std::vector<std::string> written;   // of a format listed as written, taken by its writer
  std::vector<std::string> readOnly;  // "(read only: ...)", and the first of each format not written
};

ListedExtensions listedExtensions(const std::string& listing) {
  ListedExtensions listed;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (tokens.size() < 2) continue;
    // The columns: the format's name, "read" and "write" where it does (none, one or both).
    const auto columnsEnd = tokens.begin() + std::min<std::ptrdiff_t>(3, std::ptrdiff_t(tokens.size()));
    const bool writes = std::find(tokens.begin(), columnsEnd, "write") != columnsEnd;
    bool inNote = false, readOnlyNote = false, firstOfLine = true;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      std::string t = tokens[i];
      if (t.starts_with('(')) {
        inNote = true;
        readOnlyNote = t == "(read";
      }
      const bool closes = t.ends_with(')');
      if (closes) t.pop_back();
      if (t.starts_with('.') && t.size() > 1) {
        // A format that is not written is refused alike for all its extensions (camera raw
        // has dozens): its first one stands for them.
        if (!inNote && writes) listed.written.push_back(t);
        if (!inNote && !writes && firstOfLine) listed.readOnly.push_back(t);
        if (inNote && readOnlyNote) listed.readOnly.push_back(t);
        firstOfLine = false;
      }
      if (closes) inNote = false;
    }
  }
  return listed;
}

// Every extension that --list-formats lists as written is written, and the file reads back at
// the render's size; every one it lists as read only (PNM's .pfm, BMP's .dib, Zfile, PSD, camera
// raw, movies) is a usage error that says so, before anything is written.
TEST(RenderCommandFormats, EveryExtensionListedAsWrittenIsWrittenAndNoOther) {
  const ProgramResult formats = runRenderer({"--list-formats"});
  ASSERT_EQ(formats.exitCode, 0);
  const ListedExtensions listed = listedExtensions(formats.out);
  for (const char* e : {".png", ".exr", ".tif", ".jpg", ".ppm", ".heic", ".jp2", ".webp"}) {
    EXPECT_NE(std::find(listed.written.begin(), listed.written.end(), e), listed.written.end()) << e;
  }
  for (const char* e : {".pfm", ".dib", ".j2c", ".zfile", ".psd", ".avi"}) {
    EXPECT_NE(std::find(listed.readOnly.begin(), listed.readOnly.end(), e), listed.readOnly.end()) << e;
  }
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 40, 36), folder / "in.png"));
  // The renders a few at a time, each a process of its own on one thread; what each ended with.
  auto renderEach = [&](const std::vector<std::string>& extensions, const std::string& stem) {
    std::vector<ProgramResult> results;
    constexpr std::size_t kAtOnce = 8;
    for (std::size_t from = 0; from < extensions.size(); from += kAtOnce) {
      std::vector<std::unique_ptr<RunningProgram>> renders;
      for (std::size_t i = from; i < std::min(from + kAtOnce, extensions.size()); ++i) {
        renders.push_back(std::make_unique<RunningProgram>(
            kRendererPath, std::vector<std::string>{(folder / "in.png").string(), "-o",
                                                    (folder / (stem + extensions[i])).string(), "--threads", "1"}));
      }
      for (auto& render : renders) results.push_back(render->finish());
    }
    return results;
  };
  const std::vector<ProgramResult> written = renderEach(listed.written, "out");
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(listed.written[i]);
    EXPECT_EQ(written[i].exitCode, 0) << written[i].err;
    const fs::path out = folder / ("out" + listed.written[i]);
    auto input = OIIO::ImageInput::open(out.string());
    ASSERT_TRUE(input) << OIIO::geterror();
    EXPECT_EQ(input->spec().width, 40);
    EXPECT_EQ(input->spec().height, 36);
  }
  const std::vector<ProgramResult> refused = renderEach(listed.readOnly, "refused");
  for (std::size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(listed.readOnly[i]);
    EXPECT_EQ(refused[i].exitCode, 2) << refused[i].err;
    EXPECT_NE(refused[i].err.find("refused" + listed.readOnly[i] + ": "), std::string::npos) << refused[i].err;
    EXPECT_NE(refused[i].err.find(") can be read but not written"), std::string::npos) << refused[i].err;
  }
  EXPECT_EQ(folder.entries().size(), listed.written.size() + 1);  // nothing else, no temporary file
}

// JPEG's transparent parts lie over black; PNM, lossless, shows it exactly: colour times alpha.
TEST(RenderCommandFormats, FormatsWithoutAlphaGetTheRenderOverBlack) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 24, 16), folder / "in.png"));
  const std::vector<std::string> effect = {"--horizontal-scale", "60", "--rotation", "20"};
  std::vector<std::string> withAlpha = {(folder / "in.png").string(), "-o", (folder / "alpha.png").string()};
  std::vector<std::string> withoutAlpha = {(folder / "in.png").string(), "-o", (folder / "black.ppm").string()};
  withAlpha.insert(withAlpha.end(), effect.begin(), effect.end());
  withoutAlpha.insert(withoutAlpha.end(), effect.begin(), effect.end());
  ASSERT_EQ(runRenderer(withAlpha).exitCode, 0);
  ASSERT_EQ(runRenderer(withoutAlpha).exitCode, 0);
  const Image rendered = readExisting(folder / "alpha.png");
  const FileValues black = readValues(folder / "black.ppm");
  ASSERT_EQ(black.description.nchannels, 3);
  const auto pixels = rendered.pixels<PF_Pixel8>();
  bool sawPartial = false;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const PF_Pixel8& p = pixels[i];
    sawPartial = sawPartial || (p.alpha > 0 && p.alpha < 255);
    const uint8_t expected[3] = {uint8_t((p.red * p.alpha + 127) / 255), uint8_t((p.green * p.alpha + 127) / 255),
                                 uint8_t((p.blue * p.alpha + 127) / 255)};
    for (int c = 0; c < 3; ++c) ASSERT_EQ(std::lround(black.values[i * 3 + c] * 255.0f), expected[c]) << i;
  }
  EXPECT_TRUE(sawPartial);
}

std::string colorSpaceOf(const fs::path& path) {
  auto input = OIIO::ImageInput::open(path.string());
  return input ? input->spec().get_string_attribute("oiio:ColorSpace") : "unreadable";
}

// The output names the colour space of what it holds: a PNG's sRGB values in TIFF are sRGB,
// an OpenEXR's linear values in PNG are linear (its gAMA of 1).
TEST(RenderCommandColour, OutputsAreTaggedWithTheInputsColourSpace) {
  ScratchFolder folder;
  ASSERT_TRUE(writeImage(variedImage(ImageDepth::Bits8, 12, 8), folder / "in.png"));
  std::vector<float> linear(12 * 8 * 4, 0.25f);
  writeRaw(folder / "in.exr", OIIO::ImageSpec(12, 8, 4, OIIO::TypeDesc::FLOAT), linear.data(), OIIO::TypeDesc::FLOAT);
  ASSERT_EQ(runRenderer({(folder / "in.png").string(), "-o", (folder / "out.tif").string()}).exitCode, 0);
  ASSERT_EQ(runRenderer({(folder / "in.exr").string(), "-o", (folder / "out.png").string(), "--depth", "16"}).exitCode, 0);
  EXPECT_EQ(colorSpaceOf(folder / "out.tif"), "sRGB");
  EXPECT_EQ(colorSpaceOf(folder / "out.png"), "Linear");
}

// --colorspace converts with OpenImageIO's colour management: the same values as oiiotool's
// --colorconvert of the unconverted render, and tagged with the new space.
TEST(RenderCommandColour, ColorspaceConvertsAsOiiotoolDoes) {
  ScratchFolder folder;
  std::vector<uint8_t> values;
  for (uint32_t v = 0; v < 256; ++v) values.insert(values.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v * 3)});
  writeRaw(folder / "in.png", OIIO::ImageSpec(16, 16, 3, OIIO::TypeDesc::UINT8), values.data(), OIIO::TypeDesc::UINT8);
  const std::vector<std::string> effect = {"--rotation", "15", "--no-cut-tiles", "--depth", "float"};
  std::vector<std::string> plain = {(folder / "in.png").string(), "-o", (folder / "plain.tif").string()};
  std::vector<std::string> converted = {(folder / "in.png").string(), "-o", (folder / "linear.exr").string(),
                                        "--colorspace", "linear"};
  plain.insert(plain.end(), effect.begin(), effect.end());
  converted.insert(converted.end(), effect.begin(), effect.end());
  ASSERT_EQ(runRenderer(plain).exitCode, 0);
  const ProgramResult result = runRenderer(converted);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string command = "oiiotool '" + (folder / "plain.tif").string() + "' --colorconvert:unpremult=1 sRGB linear -o '" +
                              (folder / "reference.exr").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const FileValues ours = readValues(folder / "linear.exr");
  const FileValues reference = readValues(folder / "reference.exr");
  ASSERT_EQ(ours.values.size(), reference.values.size());
  // Both files hold colour premultiplied; both converted the straight colour.
  for (std::size_t i = 0; i < ours.values.size(); ++i) {
    ASSERT_NEAR(ours.values[i], reference.values[i], 1e-5f) << i;
  }
  EXPECT_EQ(colorSpaceOf(folder / "linear.exr"), "Linear");
}

}  // namespace
}  // namespace tesselon::testing
