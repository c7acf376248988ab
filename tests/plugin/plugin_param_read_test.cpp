// How a render reads the five parameter values: at the render's time, in a fixed order, each
// checkout checked in again, raw 16.16 values divided by 65536, and a refused checkout read as 0.
#include <ostream>

#include "tests/plugin/plugin_fixture.h"

namespace tesselon::plugin_test {
namespace {

TEST_F(PluginTest, RenderReadsEachParameterAtItsTimeAndChecksItIn) {
  setParams({80, 120, 15, 30, true});
  World input = patternWorld(PixelDepth::Eight, 12, 9);
  RenderSettings settings;
  settings.currentTime = 45;
  settings.timeStep = 3;
  settings.timeScale = 90;
  ASSERT_EQ(host.legacyRender(input, settings).error, PF_Err_NONE);

  const std::vector<headless::LoggedCall> checkouts = host.log().callsTo("checkout_param");
  ASSERT_EQ(checkouts.size(), 5u);
  const PF_ParamIndex order[] = {kHorizontalScale, kVerticalScale, kRotation, kTileSize, kCutTiles};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(checkouts[i].integer("index"), order[i]);
    EXPECT_EQ(checkouts[i].integer("what_time"), 45);
    EXPECT_EQ(checkouts[i].integer("time_step"), 3);
    EXPECT_EQ(checkouts[i].integer("time_scale"), 90);
  }
  const std::vector<headless::LoggedCall> checkins = host.log().callsTo("checkin_param");
  ASSERT_EQ(checkins.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(checkins[i].address("param"), checkouts[i].address("param"));
}

// Raw values as the host stores them, and the plain numbers the engine must receive.
struct RawCase {
  const char* name;
  int32_t horizontal, vertical, tileSize, rotation, cutTiles;
  EffectValues expected;
};
void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }

class RawValueTest : public PluginTest, public testing::WithParamInterface<RawCase> {};

TEST_P(RawValueTest, RawValuesReachTheEngineDividedBy65536) {
  const RawCase& c = GetParam();
  host.params().setRawValue(kHorizontalScale, c.horizontal);
  host.params().setRawValue(kVerticalScale, c.vertical);
  host.params().setRawValue(kTileSize, c.tileSize);
  host.params().setRawValue(kRotation, c.rotation);
  host.params().setRawValue(kCutTiles, c.cutTiles);
  World input = patternWorld(PixelDepth::Sixteen, 21, 15);
  const RenderSettings settings;
  const headless::LegacyRenderAnswer answer = host.legacyRender(input, settings);
  ASSERT_EQ(answer.error, PF_Err_NONE);
  const World expected =
      expectedRender(input, answer.output, c.expected, settings, false, host.inData().width, host.inData().height);
  EXPECT_TRUE(answer.output.samePixels(expected)) << firstDifference(answer.output, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Raw, RawValueTest,
    testing::Values(
        RawCase{"half_percent", 0x00648000, 0x00640000, 0x000A0000, 0x001E0000, 1, {100.5, 100, 10, 30, true}},
        // The smallest step of the angle is not 0: the tiles are mapped, not copied.
        RawCase{"smallest_rotation", 0x00640000, 0x00640000, 0x000A0000, 1, 0, {100, 100, 10, 0.0000152587890625, false}},
        RawCase{"valid_extremes", -131072000, 131072000, 13107200, -0x01680000, 1, {-2000, 2000, 200, -360, true}},
        // Any non-zero checkbox value is on.
        RawCase{"checkbox_256", 0x00500000, 0x00780000, 0x00140000, 0x000A0000, 256, {80, 120, 20, 10, true}},
        RawCase{"checkbox_negative", 0x00500000, 0x00780000, 0x00140000, 0x000A0000, -1, {80, 120, 20, 10, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, AnimatedValueIsReadAtTheRendersTime) {
  host.params().setKeyframes(kHorizontalScale, {{0.0, 50.0}, {1.0, 150.0}});
  World input = patternWorld(PixelDepth::Eight, 12, 9);
  RenderSettings settings;
  settings.currentTime = 15;  // half a second at 30 per second: 100 %, so a plain copy
  settings.timeScale = 30;
  const headless::LegacyRenderAnswer answer = host.legacyRender(input, settings);
  ASSERT_EQ(answer.error, PF_Err_NONE);
  EXPECT_TRUE(answer.output.samePixels(input));
  EXPECT_EQ(host.log().count("copy"), 1u);
}

// A refused checkout leaves the record as the plug-in cleared it: the value reads as 0 (off),
// and the refusal itself is not the render's result.
TEST_F(PluginTest, RefusedCheckoutReadsAsZero) {
  setParams({80, 120, 15, 30, true});
  World input = patternWorld(PixelDepth::Eight, 12, 9);
  World output = patternWorld(PixelDepth::Eight, 12, 9, {}, 4);
  host.faults().failCheckoutParam(PF_Err_INVALID_INDEX);
  EXPECT_EQ(host.legacyRender(input, output), PF_Err_NONE);
  EXPECT_TRUE(allClear(output));  // scales of 0 clear
  EXPECT_EQ(host.log().count("fill"), 1u);
}

TEST_F(PluginTest, RefusedCheckboxCheckoutTurnsCutTilesOff) {
  const EffectValues params{80, 120, 15, 30, true};
  setParams(params);
  host.faults().failCheckoutParam(PF_Err_INVALID_INDEX, kCutTiles);
  host.faults().failCheckinParam(PF_Err_INTERNAL_STRUCT_DAMAGED);  // not examined either
  World input = patternWorld(PixelDepth::Float, 21, 15);
  const RenderSettings settings;
  const headless::LegacyRenderAnswer answer = host.legacyRender(input, settings);
  ASSERT_EQ(answer.error, PF_Err_NONE);
  EffectValues uncut = params;
  uncut.cutTiles = false;
  const World expected =
      expectedRender(input, answer.output, uncut, settings, false, host.inData().width, host.inData().height);
  EXPECT_TRUE(answer.output.samePixels(expected)) << firstDifference(answer.output, expected);
}

}  // namespace
}  // namespace tesselon::plugin_test
