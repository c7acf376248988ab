// The renderer's view of what a plug-in declared: option names, ranges and defaults come
// from the definition records alone, for any plug-in.
#include "renderer/command/declared_parameters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/effect_parameters.h"
#include "headless_host/driver/plugin_module.h"
#include "harness/effect_values.h"

namespace tesselon {
namespace {

// One in 16.16 fixed point, 1 << 16. The raw numbers below are multiples of it: -20 * kOne stands
// for -20, and kOne / 2 = 32768 for 0.5.
constexpr int32_t kOne = 65536;

// Limits and default are raw 16.16 numbers, so callers scale by kOne. The value starts out equal
// to the default, and all fields not set here stay zero.
PF_ParamDef fixedSlider(const char* name, int32_t validMin, int32_t validMax, int32_t sliderMin, int32_t sliderMax,
                        int32_t dephault) {
  PF_ParamDef def{};
  def.param_type = PF_Param_FIX_SLIDER;
  // Copying at most one byte less than the array holds leaves the last byte zero from def{}, so a
  // name that is too long is cut but still terminated.
  std::strncpy(def.name, name, sizeof def.name - 1);
  def.u.fd.valid_min = validMin;
  def.u.fd.valid_max = validMax;
  def.u.fd.slider_min = sliderMin;
  def.u.fd.slider_max = sliderMax;
  def.u.fd.value = def.u.fd.dephault = dephault;
  return def;
}

// The label is kept as a pointer, not copied, so it must outlive the record; the test passes a
// string literal.
PF_ParamDef checkbox(const char* name, const char* label, bool on) {
  PF_ParamDef def{};
  def.param_type = PF_Param_CHECKBOX;
  std::strncpy(def.name, name, sizeof def.name - 1);
  def.u.bd.value = on ? 1 : 0;
  def.u.bd.dephault = on ? 1 : 0;
  def.u.bd.u.nameptr = label;
  return def;
}

// Limits are raw 16.16 degrees. Passing 0 for both leaves the angle without a declared range, and
// the default stays 0.
PF_ParamDef angle(const char* name, int32_t validMin, int32_t validMax) {
  PF_ParamDef def{};
  def.param_type = PF_Param_ANGLE;
  std::strncpy(def.name, name, sizeof def.name - 1);
  def.u.ad.valid_min = validMin;
  def.u.ad.valid_max = validMax;
  return def;
}

TEST(OptionNameOf, LowerCasesAndJoinsWordsWithHyphens) {
  // A run of other characters becomes one hyphen, and none is left at either end: "Size (%)" gives
  // "size", not "size-". The non-ASCII letters in the middle of "Größe" count as one such run,
  // giving "gr-e". A name with nothing usable gives an empty option name.
  const std::pair<const char*, const char*> cases[] = {
      {"Horizontal Scale", "horizontal-scale"}, {"Tile Size", "tile-size"}, {"  Cut   Tiles  ", "cut-tiles"},
      {"Size (%)", "size"},                     {"X/Y Offset 2", "x-y-offset-2"}, {"Größe", "gr-e"},
      {"", ""},                                 {"---", ""},
  };
  for (const auto& [name, option] : cases) EXPECT_EQ(optionNameOf(name), option) << name;
}

TEST(ReadDeclaredParameters, TakesNamesRangesAndDefaultsFromTheRecords) {
  headless::ParameterStore store;
  // The limits differ from the slider's on purpose: valid -20 to 20 against slider -1 to 1, so
  // swapping the two pairs would show.
  ASSERT_EQ(store.add(-1, fixedSlider("Amount", -20 * kOne, 20 * kOne, -kOne, kOne, kOne / 2)), PF_Err_NONE);
  ASSERT_EQ(store.add(-1, checkbox("", "Cut Tiles", true)), PF_Err_NONE);
  ASSERT_EQ(store.add(-1, angle("Turn", 0, 0)), PF_Err_NONE);
  ASSERT_EQ(store.add(-1, angle("Limited Turn", -90 * kOne, 90 * kOne)), PF_Err_NONE);
  PF_ParamDef other{};
  other.param_type = PF_Param_POINT;
  std::strcpy(other.name, "Centre");
  ASSERT_EQ(store.add(-1, other), PF_Err_NONE);

  Expected<std::vector<DeclaredParameter>> read = readDeclaredParameters(store);
  ASSERT_TRUE(read) << read.error();
  const std::vector<DeclaredParameter>& p = read.value();
  ASSERT_EQ(p.size(), 5u);

  // Indexes count from 1, so the entry at position i of the list has index i + 1.
  EXPECT_EQ(p[0].index, 1);
  EXPECT_EQ(p[0].optionName, "amount");
  EXPECT_EQ(p[0].validMin, -20);
  EXPECT_EQ(p[0].validMax, 20);
  EXPECT_EQ(p[0].sliderMax, 1);
  // 32768 / 65536 is exactly 0.5 in binary, so comparing without a tolerance is sound.
  EXPECT_EQ(p[0].defaultValue, 0.5);
  EXPECT_EQ(describeRange(p[0]), "-20 to 20");

  EXPECT_EQ(p[1].kind, ParameterKind::Checkbox);
  EXPECT_EQ(p[1].name, "Cut Tiles");  // the label stands in for an empty name
  EXPECT_EQ(p[1].optionName, "cut-tiles");
  EXPECT_EQ(p[1].defaultValue, 1);

  // An angle declared without a range takes what its 16.16 number holds.
  EXPECT_EQ(p[2].validMin, -32768);
  // The largest raw value, 2147483647, divided by 65536. A double holds the quotient exactly.
  EXPECT_EQ(p[2].validMax, 32767.9999847412109375);
  EXPECT_EQ(p[3].validMin, -90);
  EXPECT_EQ(p[3].validMax, 90);

  // A parameter of a kind that cannot be set keeps its place in the list, so later indexes stay
  // right, but gets no option name.
  EXPECT_EQ(p[4].kind, ParameterKind::Other);
  EXPECT_EQ(p[4].optionName, "");

  const std::string listing = listParameters(p);
  EXPECT_NE(listing.find("1  \"Amount\"  slider  --amount  valid -20 to 20, slider -1 to 1, default 0.5\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("5  \"Centre\"  not settable here\n"), std::string::npos) << listing;
}

// What the real plug-in declares reaches the command line as the effect's table says: an option
// for each key, in the table's order, with its ranges and default.
TEST(ReadDeclaredParameters, ThePluginsParametersAreTheEffectsTable) {
  // Declared before the host so that it is destroyed after it: the host was set up from this
  // module's entry point.
  headless::PluginModule module(TESSELON_PLUGIN_PATH);
  const std::unique_ptr<headless::HeadlessHost> host = test_support::setUpHost(module.entryPoint());
  Expected<std::vector<DeclaredParameter>> read = readDeclaredParameters(host->params());
  ASSERT_TRUE(read) << read.error();
  // Stops here on a mismatch, as the loop indexes both lists with the same i.
  ASSERT_EQ(read.value().size(), kEffectParameters.size());
  for (std::size_t i = 0; i < kEffectParameters.size(); ++i) {
    const EffectParameter& want = kEffectParameters[i];
    const DeclaredParameter& got = read.value()[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.index, PF_ParamIndex(i + 1));
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.optionName, want.key);
    // Whatever is neither slider nor angle is expected to be a checkbox, so a further kind in the
    // table needs its own branch here.
    const ParameterKind kind = want.kind == EffectParameterKind::Slider  ? ParameterKind::FixedSlider
                               : want.kind == EffectParameterKind::Angle ? ParameterKind::Angle
                                                                         : ParameterKind::Checkbox;
    EXPECT_EQ(got.kind, kind);
    EXPECT_EQ(got.validMin, want.validMin);
    EXPECT_EQ(got.validMax, want.validMax);
    if (want.kind == EffectParameterKind::Slider) {
      EXPECT_EQ(got.sliderMin, want.sliderMin);
      EXPECT_EQ(got.sliderMax, want.sliderMax);
    }
    EXPECT_EQ(got.defaultValue, want.defaultValue);
  }
}

// The names differ only in case, so both turn into tile-size and one option would have to mean two
// parameters.
TEST(ReadDeclaredParameters, RefusesTwoParametersWithOneOptionName) {
  headless::ParameterStore store;
  ASSERT_EQ(store.add(-1, fixedSlider("Tile Size", 0, kOne, 0, kOne, 0)), PF_Err_NONE);
  ASSERT_EQ(store.add(-1, fixedSlider("tile size", 0, kOne, 0, kOne, 0)), PF_Err_NONE);
  Expected<std::vector<DeclaredParameter>> read = readDeclaredParameters(store);
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("--tile-size"), std::string::npos) << read.error();
}

TEST(CheckTrack, RefusesKeysOutsideTheRangeAndNamesIt) {
  DeclaredParameter slider;
  slider.kind = ParameterKind::FixedSlider;
  slider.name = "Tile Size";
  slider.optionName = "tile-size";
  slider.validMin = 1;
  slider.validMax = 200;
  DeclaredParameter box;
  box.kind = ParameterKind::Checkbox;
  box.name = "Cut Tiles";
  box.optionName = "cut-tiles";
  box.validMax = 1;

  struct Case {
    const DeclaredParameter* parameter;
    const char* keys;
    const char* error;  // empty: accepted
  };
  // Each error is looked for as a part of the message. A key at a frame is named with that frame,
  // as 200.5 at 24, though the key before it is in range. For the checkbox, 0.5 lies between 0 and
  // 1 and is still refused: only the two ends are values.
  const Case cases[] = {
      {&slider, "1", ""},
      {&slider, "200", ""},
      {&slider, "0:1,10:200", ""},
      {&slider, "0.999", "--tile-size: 0.999 is outside the valid range of \"Tile Size\": 1 to 200"},
      {&slider, "0:10,24:200.5", "200.5 at frame 24 is outside"},
      {&box, "0", ""},
      {&box, "0:1,5:0", ""},
      {&box, "2", "0 (off) or 1 (on)"},
      {&box, "0:0.5", "0 (off) or 1 (on)"},
  };
  for (const Case& c : cases) {
    Expected<KeyframeTrack> track = parseKeyframes(c.keys);
    // The texts must all parse, so that a refusal below comes from checkTrack and not from the
    // parser.
    ASSERT_TRUE(track) << c.keys;
    const Status status = checkTrack(*c.parameter, track.value());
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(status) << c.keys << ": " << status.error();
    } else {
      ASSERT_FALSE(status) << c.keys;
      EXPECT_NE(status.error().find(c.error), std::string::npos) << status.error();
    }
  }
}

// Keys at frames go to the store in seconds at the renderer's frame rate, so that the host's
// checkout at time f / 30 finds the key of frame f.
TEST(ApplyTrack, KeysLandAtTheirFramesTimes) {
  headless::ParameterStore store;
  ASSERT_EQ(store.add(-1, fixedSlider("Amount", -1000 * kOne, 1000 * kOne, 0, kOne, 0)), PF_Err_NONE);
  DeclaredParameter p;
  p.index = 1;
  // At 30 frames per second the key of frame 30 lands at 1 second.
  applyTrack(store, p, parseKeyframes("0:0,30:300").value(), 30.0);
  EXPECT_EQ(store.valueAtSeconds(1, 0.0), 0.0);
  // A third of the way between the keys: 0 + 300 * 10 / 30 = 100.
  EXPECT_EQ(store.valueAtSeconds(1, 10.0 / 30.0), 100.0);
  EXPECT_EQ(store.valueAtSeconds(1, 1.0), 300.0);
  // Past the last key its value holds.
  EXPECT_EQ(store.valueAtSeconds(1, 5.0), 300.0);
}

}  // namespace
}  // namespace tesselon
