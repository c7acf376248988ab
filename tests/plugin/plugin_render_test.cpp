// Renders through the real plug-in at every depth, on both render paths, compared pixel for pixel
// with the engine run directly on the same worlds with the headless host's own samplers.
#include <optional>
#include <ostream>
#include <tuple>

#include "tests/plugin/plugin_fixture.h"

namespace tesselon::plugin_test {
namespace {

// Each test runs the plug-in through the headless host shared from the fixture and looks at both
// the pixels and the calls the host logged. The main suite fills an input with a pattern, renders
// it by the legacy or the smart path, then has expectedRender build a reference from the returned
// output's shape and the layer size the host reported. Parameters must be set before the render,
// because the plug-in reads them during it. The other tests pin down how the copy, clear and
// tile-mapping modes call the host.
enum class Path { Legacy, Smart };

struct RenderCase {
  const char* name;
  EffectValues params;
  int32_t width = 23, height = 17;
  PF_RationalScale downsample{1, 1};
  PF_RationalScale pixelAspect{1, 1};
  PF_Quality quality = PF_Quality_HI;
  int32_t inputOriginX = 0, inputOriginY = 0;
  std::optional<Rect> request = std::nullopt;  // smart path only; default the whole layer
  int threads = 1;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// Renders with the case's parameters on one path; returns the output and what the host told the
// plug-in about the layer's size.
struct Rendered {
  PF_Err error;
  World output;
  // Needed beside the output's own size, since a smart render of a partial request need not cover
  // the whole layer.
  int32_t layerWidth, layerHeight;
};

class RenderTest : public PluginTest {
 protected:
  // One ratio serves both axes, so a case cannot ask for different horizontal and vertical
  // downsampling. Settings not assigned here, such as the render time, keep their defaults.
  RenderSettings settingsFor(const RenderCase& c) {
    RenderSettings s;
    s.downsampleX = s.downsampleY = c.downsample;
    s.pixelAspect = c.pixelAspect;
    s.quality = c.quality;
    s.request = c.request;
    s.iterationThreads = c.threads;
    return s;
  }

  // Runs one render and gathers its answer. The layer size is read from in_data only after the
  // host call, so it is the one this render used. The function returns a value, so it can use
  // EXPECT but not ASSERT; callers must check the error before they use the output.
  Rendered render(Path path, World& input, const RenderSettings& settings) {
    if (path == Path::Legacy) {
      headless::LegacyRenderAnswer answer = host.legacyRender(input, settings);
      return {answer.error, std::move(answer.output), host.inData().width, host.inData().height};
    }
    headless::SmartRenderAnswer answer = host.smartRender(input, settings);
    EXPECT_TRUE(answer.rendered);
    return {answer.error, std::move(answer.output), host.inData().width, host.inData().height};
  }
};

class EngineEquivalenceTest : public RenderTest,
                              public testing::WithParamInterface<std::tuple<RenderCase, PixelDepth, Path>> {};

TEST_P(EngineEquivalenceTest, OutputEqualsTheEngineDrivenDirectly) {
  const auto& [c, depth, path] = GetParam();
  setParams(c.params);
  World input = patternWorld(depth, c.width, c.height, WorldOptions{8, c.inputOriginX, c.inputOriginY, {}});
  const RenderSettings settings = settingsFor(c);
  const Rendered r = render(path, input, settings);
  ASSERT_EQ(r.error, PF_Err_NONE);
  // Two empty worlds would compare equal, so an output without pixels has to stop the test here.
  ASSERT_GT(r.output.width(), 0);

  // The reference takes its depth, size, origins and extent_hint from the rendered output, so both
  // cover the same area even when the case moves the input's origin or requests a part of the
  // layer.
  const World expected =
      expectedRender(input, r.output, c.params, settings, path == Path::Smart, r.layerWidth, r.layerHeight);
  EXPECT_TRUE(r.output.samePixels(expected)) << "first difference at " << firstDifference(r.output, expected);
  // Every case is meant to draw something; without this check a plug-in and an engine that both
  // gave a blank image would pass.
  EXPECT_FALSE(allClear(r.output));
  EXPECT_TRUE(input.paddingUntouched());
  expectEverySuiteReleasedOnce();
}

// Parameter values: horizontal and vertical scale (%), tile size (%), rotation (degrees), Cut Tiles.
const RenderCase kRenderCases[] = {
    {.name = "rotated_cut", .params = {80, 120, 15, 30, true}},
    {.name = "rotated_plain", .params = {80, 120, 15, 30, false}},
    {.name = "shrunk_cut_without_overlap", .params = {50, 50, 30, 0, true}},
    {.name = "enlarged_cut_with_overlap", .params = {160, 140, 25, -20, true}},
    {.name = "mirrored_horizontally", .params = {-100, 100, 25, 0, true}},
    {.name = "mirrored_both_plain", .params = {-150, -70, 12, -45, false}},
    {.name = "full_turn_is_not_a_copy", .params = {100, 100, 20, 360, true}},
    {.name = "smallest_tiles", .params = {90, 110, 1, 10, true}},
    {.name = "half_resolution", .params = {90, 90, 20, 10, true}, .downsample = {1, 2}},
    {.name = "wide_pixels", .params = {110, 90, 20, 0, true}, .pixelAspect = {2, 1}},
    {.name = "narrow_pixels_plain", .params = {110, 90, 20, 15, false}, .pixelAspect = {10, 11}},
    {.name = "low_quality", .params = {60, 140, 20, 20, true}, .quality = PF_Quality_LO},
    // Only PF_Quality_HI asks for area sampling; the audio-drawing quality renders as low.
    {.name = "drawing_audio_quality", .params = {60, 140, 20, 20, true}, .quality = PF_Quality_DRAWING_AUDIO},
    {.name = "input_origin_moved", .params = {70, 130, 20, 25, true}, .inputOriginX = 5, .inputOriginY = -3},
    {.name = "request_inside_layer",
     .params = {120, 80, 20, 35, true},
     .request = Rect{4, 2, 19, 14}},
    {.name = "copy_of_part_of_the_layer", .params = {}, .request = Rect{4, 2, 19, 14}},
    {.name = "threaded", .params = {75, 125, 18, 50, true}, .width = 40, .height = 31, .threads = 4},
};

// GoogleTest needs unique names made of letters, digits and underscores, which rules out spaces or
// dashes in a case's name. An example is rotated_cut_depth8_smart.
std::string caseName(const testing::TestParamInfo<std::tuple<RenderCase, PixelDepth, Path>>& info) {
  const auto& [c, depth, path] = info.param;
  return std::string(c.name) + "_" + depthLabel(depth) + (path == Path::Smart ? "_smart" : "_legacy");
}

// 17 cases at 3 depths on 2 paths make 102 tests. A case's request has no effect on its legacy
// runs.
INSTANTIATE_TEST_SUITE_P(Cases, EngineEquivalenceTest,
                         testing::Combine(testing::ValuesIn(kRenderCases), testing::ValuesIn(kDepths),
                                          testing::Values(Path::Legacy, Path::Smart)),
                         caseName);

class DepthAndPathTest : public RenderTest, public testing::WithParamInterface<std::tuple<PixelDepth, Path>> {};

// A newly applied effect leaves the image as it is: the defaults copy the input.
TEST_P(DepthAndPathTest, DefaultsCopyTheInput) {
  const auto& [depth, path] = GetParam();
  World input = patternWorld(depth, 19, 13);
  // There is no setParams call before this, so the render sees the defaults that the plug-in
  // declared during SetUp.
  const Rendered r = render(path, input, RenderSettings{});
  ASSERT_EQ(r.error, PF_Err_NONE);
  EXPECT_TRUE(r.output.samePixels(input)) << firstDifference(r.output, input);
  EXPECT_EQ(host.log().count("copy"), 1u);
  EXPECT_EQ(requestsFor(samplingSuiteOf(depth)), 0);
  // The sum covers the iterators of all three depths, so the test need not know which one belongs
  // to the depth under test.
  EXPECT_EQ(host.log().count("iterate") + host.log().count("iterate16") + host.log().count("iterate_float"), 0u);
}

// A zero scale clears the whole output world with one fill, and samples nothing.
TEST_P(DepthAndPathTest, ZeroScaleClears) {
  const auto& [depth, path] = GetParam();
  // Either scale alone must be enough to clear, whatever the other values are: the last entry
  // pairs a zero with a mirrored scale and a rotation.
  const EffectValues zeroScales[] = {{0, 100, 10, 0, true}, {100, 0, 10, 0, false}, {0, -50, 30, 45, true}};
  for (const EffectValues& p : zeroScales) {
    SCOPED_TRACE(p.horizontalScalePct);
    SCOPED_TRACE(p.verticalScalePct);
    // The three passes share one host, so without clearing the log the second pass would find two
    // fills.
    host.log().clear();
    host.suites().clearUsage();
    setParams(p);
    World input = patternWorld(depth, 16, 12);
    // The pattern's alpha is at least 128 everywhere, so a pixel that the fill missed cannot pass
    // for a cleared one.
    World output = patternWorld(depth, 16, 12, {}, 7);  // not clear beforehand
    const PF_Err err = path == Path::Legacy ? host.legacyRender(input, output) : host.smartRender(input, output);
    ASSERT_EQ(err, PF_Err_NONE);
    EXPECT_TRUE(allClear(output));
    const std::vector<headless::LoggedCall> fills = host.log().callsTo("fill");
    ASSERT_EQ(fills.size(), 1u);
    // A null colour means transparent black and a null rectangle means the whole world.
    EXPECT_TRUE(fills[0].isNull("color"));
    EXPECT_TRUE(fills[0].isNull("dst_rect"));
    EXPECT_EQ(fills[0].address("world"), output.record());
    EXPECT_EQ(requestsFor(samplingSuiteOf(depth)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthAndPathTest,
                         testing::Combine(testing::ValuesIn(kDepths), testing::Values(Path::Legacy, Path::Smart)),
                         [](const auto& info) {
                           return std::string(depthLabel(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) == Path::Smart ? "_smart" : "_legacy");
                         });

// The copy follows the difference of the two origins and covers the output's extent_hint.
TEST_F(RenderTest, CopyShiftsBySourceAndDestinationOrigins) {
  World input = patternWorld(PixelDepth::Eight, 100, 50);
  World output(PixelDepth::Eight, 100, 50, WorldOptions{0, -10, -20, Rect{0, 0, 100, 50}});
  ASSERT_EQ(host.legacyRender(input, output), PF_Err_NONE);
  const std::vector<headless::LoggedCall> copies = host.log().callsTo("copy");
  ASSERT_EQ(copies.size(), 1u);
  // The source rectangle is the destination moved by the output's origin less the input's: 0 - 10
  // = -10 and 0 - 20 = -20, up to 100 - 10 = 90 and 50 - 20 = 30. Output pixel (10, 20) therefore
  // takes input pixel (0, 0). The rectangle is passed on unclipped, although it starts outside the
  // input.
  EXPECT_EQ(copies[0].rect("src_rect"), (Rect{-10, -20, 90, 30}));
  EXPECT_EQ(copies[0].rect("dst_rect"), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(copies[0].address("dst"), output.record());
}

// A MapTiles render hands the depth's iterator exactly the output's extent_hint.
TEST_F(RenderTest, IteratorGetsTheOutputsExtentHint) {
  setParams({80, 120, 15, 30, true});
  World input = patternWorld(PixelDepth::Sixteen, 40, 120);
  World output(PixelDepth::Sixteen, 40, 120, WorldOptions{0, 0, 0, Rect{3, 10, 37, 110}});
  ASSERT_EQ(host.legacyRender(input, output), PF_Err_NONE);
  const std::vector<headless::LoggedCall> calls = host.log().callsTo("iterate16");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].integer("progress_base"), 0);
  // Progress is counted in rows of the extent, 110 - 10 = 100, not in the world's 120 rows.
  EXPECT_EQ(calls[0].integer("progress_final"), 100);
  // The kernels fetch their pixels through the sampler held in the refcon, so the iterator gets no
  // source world.
  EXPECT_TRUE(calls[0].isNull("src"));
  EXPECT_EQ(calls[0].rect("area"), (Rect{3, 10, 37, 110}));
  EXPECT_FALSE(calls[0].isNull("refcon"));
  EXPECT_EQ(calls[0].address("dst"), output.record());
  // Pixels outside the extent stay as they were.
  EXPECT_EQ(output.pixel16(2, 50).alpha, 0);
  // Column 2 lies just left of the extent and row 9 just above it, so an overrun by a single pixel
  // would show. A new world starts out transparent black.
  EXPECT_EQ(output.pixel16(20, 9).alpha, 0);
  const PF_Rect extent = output.record()->extent_hint;
  int drawn = 0;
  for (int32_t y = extent.top; y < extent.bottom; ++y)
    for (int32_t x = extent.left; x < extent.right; ++x) drawn += output.pixel16(x, y).alpha != 0;
  // The checks outside the extent would also pass if nothing had been drawn at all.
  EXPECT_GT(drawn, 0);
}

}  // namespace
}  // namespace tesselon::plugin_test
