// The frei0r doubles on the effect's units: the documented table, the holding at the valid
// range, the rounding to the host's 16.16 steps, values written with six significant digits,
// and NaN or infinities as the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "frei0r/filter_parameters.h"

namespace tesselon::frei0r {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct MappingCase {
  FilterParam param;
  double frei0rValue;
  int32_t fixed;  // the 16.16 value the effect receives
};

void PrintTo(const MappingCase& c, std::ostream* out) {
  *out << kFilterParams[static_cast<int>(c.param)].name << " " << c.frei0rValue;
}

class Mapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, GivesTheHostsSixteenSixteenValue) {
  EXPECT_EQ(fixedEffectValue(GetParam().param, GetParam().frei0rValue), GetParam().fixed)
      << "parameter " << static_cast<int>(GetParam().param) << ", value " << GetParam().frei0rValue;
}

constexpr int32_t fixed(double value) { return static_cast<int32_t>(value * 65536); }
// The 16.16 step nearest to a value.
int32_t nearestStep(double value) { return static_cast<int32_t>(std::lround(value * 65536)); }

INSTANTIATE_TEST_SUITE_P(
    Table, Mapping,
    ::testing::Values(
        // [0, 1] spans the slider range; past it the line goes on to the valid range and holds.
        MappingCase{FilterParam::HorizontalScale, 0.0, fixed(-100)},
        MappingCase{FilterParam::HorizontalScale, 0.5, 0},
        MappingCase{FilterParam::HorizontalScale, 1.0, fixed(100)},
        MappingCase{FilterParam::VerticalScale, 0.75, fixed(50)},
        MappingCase{FilterParam::VerticalScale, 10.5, fixed(2000)},
        MappingCase{FilterParam::VerticalScale, 1e300, fixed(2000)},
        MappingCase{FilterParam::HorizontalScale, -9.5, fixed(-2000)},
        MappingCase{FilterParam::HorizontalScale, -20.0, fixed(-2000)},
        MappingCase{FilterParam::TileSize, 0.0, fixed(4)},
        MappingCase{FilterParam::TileSize, 1.0, fixed(50)},
        MappingCase{FilterParam::TileSize, 3.0 / 23.0, fixed(10)},  // the default, exactly 10 %
        MappingCase{FilterParam::TileSize, -1.0, fixed(1)},
        MappingCase{FilterParam::TileSize, 5.0, fixed(200)},
        MappingCase{FilterParam::Rotation, 1.0 / 12.0, fixed(30)},  // exactly 30 degrees
        MappingCase{FilterParam::Rotation, 1.0, fixed(360)},
        MappingCase{FilterParam::Rotation, -0.5, fixed(-180)},
        MappingCase{FilterParam::Rotation, 1000.0, std::numeric_limits<int32_t>::max()},
        MappingCase{FilterParam::Rotation, -1000.0, std::numeric_limits<int32_t>::min()},
        MappingCase{FilterParam::PixelAspect, 0.5, 65536},
        MappingCase{FilterParam::PixelAspect, 1.0, 131072},
        MappingCase{FilterParam::PixelAspect, 10.0 / 22.0, 59578},  // 10:11 to the nearest 16.16 step
        MappingCase{FilterParam::PixelAspect, 0.0, 4096},           // held at 1/16: never 0
        MappingCase{FilterParam::PixelAspect, 100.0, 1048576},      // held at 16
        // Rounded to the nearest step, not truncated: 50.00001 % is 3276800.66 steps.
        MappingCase{FilterParam::HorizontalScale, 0.75000005, 3276801},
        MappingCase{FilterParam::HorizontalScale, 0.74999995, 3276799},
        // Six significant digits, as Kdenlive and MLT's project files write a value typed in the
        // effect's units: read as that value, not as the step below or above it.
        MappingCase{FilterParam::Rotation, 0.0833333, fixed(30)},        // 29.999988 exactly
        MappingCase{FilterParam::Rotation, 0.0277778, fixed(10)},        // 10.000008
        MappingCase{FilterParam::Rotation, 0.997222, fixed(359)},        // 358.99992, 5 steps off
        MappingCase{FilterParam::Rotation, -2.08333, fixed(-750)},       // -749.9988, not -749.999
        MappingCase{FilterParam::TileSize, 0.130435, fixed(10)},         // 10.00001
        MappingCase{FilterParam::Rotation, 0.123457, nearestStep(44.4445)},  // 44.44452
        MappingCase{FilterParam::PixelAspect, 0.533333, nearestStep(1.06667)},  // 16:15 as 1.06667
        // Six-digit values that already map to a six-digit effect value, and values with more
        // digits, map exactly: 0.1304 is 9.9984 %, and a full-precision value of the step
        // below 30 degrees stays there.
        MappingCase{FilterParam::TileSize, 0.1304, nearestStep(9.9984)},
        MappingCase{FilterParam::HorizontalScale, 1.2, fixed(140)},
        MappingCase{FilterParam::Rotation, 1966079.0 / 65536.0 / 360.0, 1966079},
        MappingCase{FilterParam::Rotation, 0.08333333, fixed(30)},
        // NaN and infinities count as the default.
        MappingCase{FilterParam::HorizontalScale, kNaN, fixed(100)},
        MappingCase{FilterParam::TileSize, kInf, fixed(10)},
        MappingCase{FilterParam::Rotation, -kInf, 0},
        MappingCase{FilterParam::PixelAspect, kNaN, 65536}));

TEST(Frei0rValues, StartAtTheDefaultsAndTakeNonFiniteValuesAsThem) {
  Frei0rValues settings;
  EXPECT_EQ(settings.get(0), 1.0);
  EXPECT_EQ(settings.get(2), 3.0 / 23.0);
  EXPECT_EQ(settings.get(4), 1.0);  // Cut Tiles on
  EXPECT_EQ(settings.get(5), 0.0);  // Draft off
  settings.set(0, 0.25);
  settings.set(4, 0.0);
  EXPECT_EQ(settings.get(0), 0.25);
  EXPECT_EQ(settings.get(4), 0.0);
  settings.set(0, kNaN);
  settings.set(4, -kInf);
  EXPECT_EQ(settings.get(0), 1.0);
  EXPECT_EQ(settings.get(4), 1.0);
  // Values past [0, 1] are kept as set; the mapping holds them.
  settings.set(3, 7.5);
  EXPECT_EQ(settings.get(3), 7.5);
  // Indices out of range change nothing and read as 0.
  settings.set(-1, 0.3);
  settings.set(kFilterParamCount, 0.3);
  EXPECT_EQ(settings.get(-1), 0.0);
  EXPECT_EQ(settings.get(kFilterParamCount), 0.0);
}

TEST(Frei0rValues, BoolsAreOnFromOneHalf) {
  Frei0rValues settings;
  settings.set(static_cast<int>(FilterParam::CutTiles), 0.4999);
  settings.set(static_cast<int>(FilterParam::Draft), 0.5);
  const FrameValues frame = frameValuesOf(settings);
  EXPECT_FALSE(frame.params.cutTiles);
  EXPECT_FALSE(frame.highQuality);
}

TEST(Frei0rValues, DefaultsAreThePluginsDefaults) {
  const FrameValues frame = frameValuesOf(Frei0rValues{});
  EXPECT_EQ(frame.params.horizontalScalePct, 100.0);
  EXPECT_EQ(frame.params.verticalScalePct, 100.0);
  EXPECT_EQ(frame.params.tileSizePct, 10.0);
  EXPECT_EQ(frame.params.rotationDeg, 0.0);
  EXPECT_TRUE(frame.params.cutTiles);
  EXPECT_TRUE(frame.highQuality);
  EXPECT_EQ(frame.pixelAspect.num, 65536);
  EXPECT_EQ(frame.pixelAspect.den, 65536u);
}

}  // namespace
}  // namespace tesselon::frei0r
