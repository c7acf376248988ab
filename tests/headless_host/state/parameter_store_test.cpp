// The parameter store: declarations and their numbering, values at times, keyframes,
// rounding to the 16.16 step, and refused indices.
#include "headless_host/state/parameter_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "tests/headless_host/parameter_definitions.h"

namespace tesselon::headless {
namespace {

using testing::fixedSlider;
using testing::paramOfType;

// Reads one parameter at frame / scale seconds, so with the default scale of 30, frame 15 means
// 0.5 s. EXPECT reports a refused read without ending the test, and the caller still gets a
// record.
PF_ParamDef valueAtFrame(const ParameterStore& store, PF_ParamIndex index, A_long frame, A_u_long scale = 30) {
  PF_ParamDef out{};
  EXPECT_EQ(store.valueAt(index, frame, 1, scale, &out), PF_Err_NONE);
  return out;
}

TEST(ParameterStore, NumbersDeclarationsInOrderAndRefusesOtherIndices) {
  ParameterStore store;
  PF_ParamIndex assigned = 0;
  EXPECT_EQ(store.add(-1, fixedSlider(1, "A"), &assigned), PF_Err_NONE);
  EXPECT_EQ(assigned, 1);
  EXPECT_EQ(store.add(2, fixedSlider(2, "B"), &assigned), PF_Err_NONE);  // the next free index
  EXPECT_EQ(assigned, 2);
  // Two parameters are declared, so only -1 (append) and 3 (the next free index) could succeed. 0
  // and 1 lie below the next free index, 4 would leave a gap, and -2 shows that not every negative
  // number means append.
  for (PF_ParamIndex refused : {0, 1, 4, -2, 100}) {
    assigned = 77;
    EXPECT_EQ(store.add(refused, fixedSlider(3), &assigned), PF_Err_INVALID_INDEX) << refused;
    EXPECT_EQ(assigned, 77) << refused;
  }
  EXPECT_EQ(store.count(), 2);
  EXPECT_STREQ(store.definition(1).name, "A");
  EXPECT_STREQ(store.definition(2).name, "B");
  store.clear();
  EXPECT_EQ(store.count(), 0);
  EXPECT_EQ(store.add(-1, fixedSlider(1), &assigned), PF_Err_NONE);
  EXPECT_EQ(assigned, 1);
}

TEST(ParameterStore, UndeclaredIndicesAreRefusedEverywhere) {
  ParameterStore store;
  store.add(-1, fixedSlider(5), nullptr);
  for (PF_ParamIndex bad : {0, 2, -1, INT32_MAX}) {
    // The record is filled with a pattern beforehand, so the byte comparison shows even a partial
    // write by a refused read.
    PF_ParamDef record = testing::patternedRecord();
    const PF_ParamDef before = record;
    EXPECT_EQ(store.valueAt(bad, 0, 1, 30, &record), PF_Err_INVALID_INDEX) << bad;
    EXPECT_TRUE(testing::sameBytes(record, before)) << bad;
    EXPECT_THROW(store.definition(bad), std::out_of_range) << bad;
    EXPECT_THROW(store.setValue(bad, 1.0), std::out_of_range) << bad;
    EXPECT_THROW(store.setRawValue(bad, 1), std::out_of_range) << bad;
    EXPECT_THROW(store.setKeyframes(bad, {}), std::out_of_range) << bad;
    EXPECT_THROW(store.rawValueAt(bad, 0.0), std::out_of_range) << bad;
  }
  EXPECT_EQ(store.valueAt(1, 0, 1, 30, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

TEST(ParameterStore, HandsOutTheDeclaredRecordWithItsValue) {
  ParameterStore store;
  PF_ParamDef declared = fixedSlider(10, "Tile Size");
  declared.uu.id = 3;
  declared.u.fd.valid_min = 65536;
  declared.u.fd.precision = 1;
  store.add(-1, declared, nullptr);
  PF_ParamDef out = valueAtFrame(store, 1, 0);
  EXPECT_TRUE(testing::sameBytes(out, declared));
  store.setValue(1, 25.5);
  out = valueAtFrame(store, 1, 0);
  // 25.5 x 65536 = 1671168 = 0x00198000: 0x19 is 25 and 0x8000 is the half.
  EXPECT_EQ(out.u.fd.value, 0x00198000);
  EXPECT_EQ(out.u.fd.dephault, declared.u.fd.dephault);
  EXPECT_EQ(out.uu.id, 3);
  EXPECT_STREQ(out.name, "Tile Size");
}

// A value to set and the 16.16 word it must become: value x 65536, rounded to the nearest whole
// step and held within the int32 range.
struct RoundingCase {
  double value;
  int32_t raw;
};

class FixedPointRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(FixedPointRounding, SetValueRoundsToTheNearestStep) {
  ParameterStore store;
  store.add(-1, fixedSlider(0), nullptr);
  store.add(-1, paramOfType(PF_Param_ANGLE, 0), nullptr);
  for (PF_ParamIndex index : {1, 2}) {
    store.setValue(index, GetParam().value);
    EXPECT_EQ(store.rawValueAt(index, 0.0), GetParam().raw) << index;
    PF_ParamDef out = valueAtFrame(store, index, 0);
    EXPECT_EQ(out.u.fd.value, GetParam().raw) << index;  // u.ad.value shares the first word
    // The store reads back the rounded step, not the double that was set: 0.6 / 65536 comes back
    // as 1 / 65536.
    EXPECT_DOUBLE_EQ(store.valueAtSeconds(index, 0.0), GetParam().raw / 65536.0) << index;
  }
}

// 100.5 x 65536 = 6586368 = 0x00648000. Four tenths of a step round to 0 and six tenths to a whole
// step, on the negative side too, so truncation would fail. 1e12 is far past the 16.16 range and
// saturates instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedPointRounding,
    ::testing::Values(RoundingCase{100.5, 0x00648000}, RoundingCase{-2000.0, -131072000},
                      RoundingCase{1.0 / 65536.0, 1}, RoundingCase{0.4 / 65536.0, 0},
                      RoundingCase{0.6 / 65536.0, 1}, RoundingCase{-0.6 / 65536.0, -1},
                      RoundingCase{-100.0, int32_t(0xFF9C0000)}, RoundingCase{1e12, INT32_MAX},
                      RoundingCase{-1e12, INT32_MIN}));

TEST(ParameterStore, RawValuesPassUnchanged) {
  ParameterStore store;
  store.add(-1, fixedSlider(0), nullptr);
  store.add(-1, paramOfType(PF_Param_CHECKBOX, 1), nullptr);
  // Raw words skip the scaling, so 1 stays 1 rather than becoming 65536, and a checkbox keeps 256
  // or -1 without being reduced to 0 or 1.
  for (int32_t raw : {1, -1, 256, INT32_MIN, INT32_MAX, 0x00648000}) {
    store.setRawValue(1, raw);
    store.setRawValue(2, raw);
    EXPECT_EQ(valueAtFrame(store, 1, 7).u.fd.value, raw);
    EXPECT_EQ(valueAtFrame(store, 2, 7).u.bd.value, raw);
  }
}

// raw is in the units of the parameter's kind: 16.16 steps for the fixed slider and the angle,
// whole numbers for the slider, checkbox and popup.
struct KeyframeCase {
  PF_ParamType type;
  A_long frame;  // at 30 frames per second
  int32_t raw;
};

class KeyframeInterpolation : public ::testing::TestWithParam<KeyframeCase> {};

// Keys at 1 s (value 0) and 2 s (value 100) or, for the stepping kinds, 0 -> 1 and 1 -> 3.
TEST_P(KeyframeInterpolation, ValueAtTheAskedTime) {
  const KeyframeCase& c = GetParam();
  ParameterStore store;
  store.add(-1, paramOfType(c.type, 0), nullptr);
  const bool steps = c.type == PF_Param_CHECKBOX || c.type == PF_Param_POPUP;
  // Given out of order: the store sorts them.
  store.setKeyframes(1, steps ? std::vector<Keyframe>{{2.0, 3}, {1.0, 1}} : std::vector<Keyframe>{{2.0, 100}, {1.0, 0}});
  EXPECT_EQ(store.rawValueAt(1, c.frame / 30.0), c.raw);
  PF_ParamDef out = valueAtFrame(store, 1, c.frame);
  EXPECT_EQ(out.u.sd.value, c.raw);  // the first word of every scalar record
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KeyframeInterpolation,
    ::testing::Values(
        // Sliders and angles glide linearly and clamp to the outer keys.
        KeyframeCase{PF_Param_FIX_SLIDER, 0, 0}, KeyframeCase{PF_Param_FIX_SLIDER, 30, 0},
        KeyframeCase{PF_Param_FIX_SLIDER, 45, 50 << 16}, KeyframeCase{PF_Param_FIX_SLIDER, 40, 2184533},
        KeyframeCase{PF_Param_FIX_SLIDER, 60, 100 << 16}, KeyframeCase{PF_Param_FIX_SLIDER, 600, 100 << 16},
        KeyframeCase{PF_Param_FIX_SLIDER, -30, 0}, KeyframeCase{PF_Param_ANGLE, 36, 20 << 16},
        KeyframeCase{PF_Param_SLIDER, 40, 33}, KeyframeCase{PF_Param_SLIDER, 50, 67},
        // Checkboxes and popups hold the earlier key until the next one.
        KeyframeCase{PF_Param_CHECKBOX, 0, 1}, KeyframeCase{PF_Param_CHECKBOX, 59, 1},
        KeyframeCase{PF_Param_CHECKBOX, 60, 3}, KeyframeCase{PF_Param_POPUP, 45, 1},
        KeyframeCase{PF_Param_POPUP, 61, 3}));

TEST(ParameterStore, FloatSliderKeepsItsDouble) {
  ParameterStore store;
  store.add(-1, paramOfType(PF_Param_FLOAT_SLIDER, 0), nullptr);
  store.setKeyframes(1, {{0.0, 0.25}, {1.0, 1.25}});
  EXPECT_DOUBLE_EQ(valueAtFrame(store, 1, 15).u.fs_d.value, 0.75);
  // Rounded to a 16.16 step, 0.35 would become 22938 / 65536, about 0.350006, and this comparison
  // would fail.
  EXPECT_DOUBLE_EQ(store.valueAtSeconds(1, 0.1), 0.35);
}

TEST(ParameterStore, TimeIsHostTimeOverTimeScale) {
  ParameterStore store;
  store.add(-1, fixedSlider(0), nullptr);
  store.setKeyframes(1, {{0.0, 0}, {1.0, 100}});
  EXPECT_EQ(valueAtFrame(store, 1, 600, 2400).u.fd.value, 25 << 16);
  EXPECT_EQ(valueAtFrame(store, 1, 1001, 1001).u.fd.value, 100 << 16);
  // A zero time scale reads as time 0 instead of dividing by zero.
  EXPECT_EQ(valueAtFrame(store, 1, 500, 0).u.fd.value, 0);
  EXPECT_EQ(ParameterStore::secondsOf(15, 30), 0.5);
  EXPECT_EQ(ParameterStore::secondsOf(15, 0), 0.0);
}

TEST(ParameterStore, LatestSettingWinsAndNoKeysMeansTheDeclaredValue) {
  ParameterStore store;
  store.add(-1, fixedSlider(10), nullptr);
  store.setKeyframes(1, {{0.0, 0}, {1.0, 100}});
  // Setting a constant discards the keyframes: at frame 15 they would give 50, but 42 is read.
  store.setValue(1, 42);
  EXPECT_EQ(valueAtFrame(store, 1, 15).u.fd.value, 42 << 16);
  store.setRawValue(1, 5);
  EXPECT_EQ(valueAtFrame(store, 1, 15).u.fd.value, 5);
  store.setKeyframes(1, {{0.0, 7}});
  EXPECT_EQ(valueAtFrame(store, 1, 15).u.fd.value, 7 << 16);
  // An empty list removes the keys and brings back the declared 10, not the earlier constant 5.
  store.setKeyframes(1, {});
  EXPECT_EQ(valueAtFrame(store, 1, 15).u.fd.value, 10 << 16);
}

TEST(ParameterStore, ConcurrentReadsAndWritesAreSafe) {
  ParameterStore store;
  store.add(-1, fixedSlider(0), nullptr);
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&store] {
      for (int i = 0; i < 2000; ++i) {
        PF_ParamDef out{};
        ASSERT_EQ(store.valueAt(1, i, 1, 30, &out), PF_Err_NONE);
        // The writer alternates between 0 and 1, so any other word would be a half-updated read.
        // ASSERT returns from the lambda only, so a failing reader stops while the other threads
        // go on.
        ASSERT_TRUE(out.u.fd.value == 0 || out.u.fd.value == (1 << 16));
      }
    });
  }
  for (int i = 0; i < 2000; ++i) store.setValue(1, i % 2);
  // The readers hold a reference to store, and destroying a joinable std::thread ends the process,
  // so the joins must come before the scope closes.
  for (auto& r : readers) r.join();
}

}  // namespace
}  // namespace tesselon::headless
