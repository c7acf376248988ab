// The parameter table is what every front end is made from: a default outside its range, a
// slider wider than what the value may hold, or a value read into another parameter's field
// would reach all of them at once.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "engine/effect_parameters.h"

namespace tesselon {
namespace {

TEST(EffectParameterTable, RangesHoldTheDefaultAndTheSlider) {
  for (const EffectParameter& p : kEffectParameters) {
    SCOPED_TRACE(p.name);
    EXPECT_LT(p.validMin, p.validMax);
    EXPECT_LE(p.validMin, p.sliderMin);
    EXPECT_LT(p.sliderMin, p.sliderMax);
    EXPECT_LE(p.sliderMax, p.validMax);
    EXPECT_GE(p.defaultValue, p.validMin);
    EXPECT_LE(p.defaultValue, p.validMax);
    EXPECT_GT(p.step, 0);
    EXPECT_GE(p.precision, 0);
    EXPECT_GT(std::strlen(p.help), 0u);
    EXPECT_EQ(std::strchr(p.help, '\n'), nullptr) << "the help is one line";
    if (p.kind == EffectParameterKind::Checkbox) {
      EXPECT_EQ(p.validMin, 0);
      EXPECT_EQ(p.validMax, 1);
      EXPECT_TRUE(p.defaultValue == 0 || p.defaultValue == 1);
    }
  }
}

// Keys are options and address fields, names are what the host and editors list: both must
// tell the parameters apart, and a key is the name in lower case with hyphens for spaces.
TEST(EffectParameterTable, KeysAndNamesAreDistinctAndAgree) {
  std::set<std::string> keys, names;
  for (const EffectParameter& p : kEffectParameters) {
    EXPECT_TRUE(keys.insert(p.key).second) << p.key;
    EXPECT_TRUE(names.insert(p.name).second) << p.name;
    std::string expected;
    for (const char c : std::string(p.name)) expected += c == ' ' ? '-' : char(std::tolower(c));
    EXPECT_EQ(p.key, expected);
  }
}

// Each parameter's value goes to its own field and back, and EffectValues starts at the
// table's defaults.
TEST(EffectValuesByParameter, EachParameterHasItsOwnField) {
  EXPECT_EQ(effectValue(EffectValues{}, EffectParameterId::HorizontalScale), 100);
  for (const EffectParameter& p : kEffectParameters) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(effectValue(EffectValues{}, p.id), p.defaultValue);
    // A value no default has, set on this parameter alone.
    const double marked = p.kind == EffectParameterKind::Checkbox ? 1.0 - p.defaultValue : 1234.5;
    EffectValues values;
    setEffectValue(values, p.id, marked);
    for (const EffectParameter& other : kEffectParameters) {
      EXPECT_EQ(effectValue(values, other.id), other.id == p.id ? marked : other.defaultValue) << other.name;
    }
  }
  EffectValues fields;
  setEffectValue(fields, EffectParameterId::TileSize, 33);
  setEffectValue(fields, EffectParameterId::Rotation, -45);
  setEffectValue(fields, EffectParameterId::CutTiles, 0);
  EXPECT_EQ(fields.tileSizePct, 33);
  EXPECT_EQ(fields.rotationDeg, -45);
  EXPECT_FALSE(fields.cutTiles);
}

}  // namespace
}  // namespace tesselon
