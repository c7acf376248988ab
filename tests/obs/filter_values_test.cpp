// The filter's settings as the frame renderer's values: held as the frei0r filter and the renderer hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "obs/filter_values.h"

namespace tesselon::obs {
namespace {

// Pins what heldEffectValue does with settings the host could hand over: finite values beyond a
// parameter's range move to the nearer end, while NaN and infinities fall back to the default
// instead, so a vertical scale of minus infinity is held at 100 and not -2000.
TEST(ObsFilterValues, ValuesAreHeldInTheValidRangeInTheHostsSteps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // In the 16.16 rows, 10.1 * 65536 is 661913.6, so the nearest step is 661914 / 65536. A switch
  // is held as 0 or 1, and 0.25 counts as on.
  const struct {
    EffectParameterId id;
    double value, held;
  } cases[] = {
      {EffectParameterId::HorizontalScale, 37.5, 37.5},
      {EffectParameterId::HorizontalScale, -5000, -2000},          // past the valid range
      {EffectParameterId::HorizontalScale, 2000.1, 2000},
      {EffectParameterId::HorizontalScale, nan, 100},              // the default
      {EffectParameterId::VerticalScale, -infinity, 100},
      {EffectParameterId::TileSize, 0.2, 1},
      {EffectParameterId::TileSize, 500, 200},
      {EffectParameterId::TileSize, 10.1, 661914.0 / 65536.0},    // the nearest 16.16 step
      {EffectParameterId::Rotation, 30, 30},
      {EffectParameterId::Rotation, 1e9, 2147483647.0 / 65536.0},  // the 16.16 number's end
      {EffectParameterId::Rotation, -1e9, -32768},
      {EffectParameterId::CutTiles, 0, 0},
      {EffectParameterId::CutTiles, 0.25, 1},
      {EffectParameterId::CutTiles, nan, 1},
  };
  for (const auto& c : cases) {
    const EffectParameter& parameter = effectParameter(c.id);
    // The comparison is exact, with no tolerance: every held value here is a whole number of
    // 1/65536 steps, which a double stores without rounding.
    EXPECT_EQ(heldEffectValue(parameter, c.value), c.held) << parameter.name << " " << c.value;
  }
}

TEST(ObsFilterValues, FrameValuesCarryEveryHeldParameterAndTheDraft) {
  EffectValues values;
  values.horizontalScalePct = -3000;
  values.verticalScalePct = 55.5;
  values.tileSizePct = 0;
  // Two full turns lie within the range and must come through as -720, not folded to 0.
  values.rotationDeg = -720;
  values.cutTiles = false;
  for (const bool draft : {false, true}) {
    const FrameValues frame = frameValuesOf(values, draft);
    EXPECT_EQ(frame.params.horizontalScalePct, -2000);
    EXPECT_EQ(frame.params.verticalScalePct, 55.5);
    EXPECT_EQ(frame.params.tileSizePct, 1);
    EXPECT_EQ(frame.params.rotationDeg, -720);
    EXPECT_FALSE(frame.params.cutTiles);
    EXPECT_EQ(frame.highQuality, !draft);
    EXPECT_EQ(frame.pixelAspect.num, 1);
    EXPECT_EQ(frame.pixelAspect.den, 1u);
  }
  // Compares the struct's own default with the parameter table, so the two cannot drift apart
  // unnoticed.
  const FrameValues defaults = frameValuesOf(EffectValues{}, false);
  EXPECT_EQ(defaults.params.tileSizePct, effectParameter(EffectParameterId::TileSize).defaultValue);
  EXPECT_TRUE(defaults.params.cutTiles);
}

}  // namespace
}  // namespace tesselon::obs
