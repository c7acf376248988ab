// The engine's own truncation must give the bits of std::trunc for every double, and the 16.16
// sample position the value of its plain double formula, for every input: the sample
// positions of the Linux and Windows builds, and of older results, depend on them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/fixed_point.h"

namespace tesselon {
namespace {

// Both truncations: the one that keeps the sign of a zero, and the one that makes it +0.0.
void expectSameBitsAsTrunc(double value) {
  EXPECT_EQ(std::bit_cast<uint64_t>(truncateTowardZero(value)), std::bit_cast<uint64_t>(std::trunc(value)))
      << "value " << value << " (bits 0x" << std::hex << std::bit_cast<uint64_t>(value) << ")";
  EXPECT_EQ(std::bit_cast<uint64_t>(truncateToUnsignedZero(value)), std::bit_cast<uint64_t>(std::trunc(value) + 0.0))
      << "value " << value << " (bits 0x" << std::hex << std::bit_cast<uint64_t>(value) << ")";
}

TEST(TruncationTest, EdgeValuesHaveTheBitsOfStdTrunc) {
  constexpr double kTwo52 = 4503599627370496.0;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double cases[] = {0.0, -0.0, 0.5, -0.5, 0.999999999, -0.999999999, 1.0, -1.0, 1.5, -1.5, 2.5, -2.5,
                          std::nextafter(1.0, 0.0), std::nextafter(-1.0, 0.0),
                          std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min(), -std::numeric_limits<double>::min(),
                          2147483647.75, -2147483648.75, 4294967296.5, -4294967296.5,
                          std::nextafter(kTwo52, 0.0), -std::nextafter(kTwo52, 0.0), kTwo52, -kTwo52,
                          kTwo52 + 1, -(kTwo52 + 1), 9007199254740993.0, 9.3e18, -9.3e18, 1e300, -1e300,
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), kInf, -kInf};
  for (const double value : cases) expectSameBitsAsTrunc(value);
}

TEST(TruncationTest, NaNsStayNaNs) {
  for (const double nan : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(truncateTowardZero(nan)));
    EXPECT_TRUE(std::isnan(truncateToUnsignedZero(nan)));
  }
}

TEST(TruncationTest, RandomBitPatternsAndFractionsHaveTheBitsOfStdTrunc) {
  std::mt19937_64 random(20261223);
  std::uniform_real_distribution<double> fraction(-70000.0, 70000.0);
  for (int i = 0; i < 200000; ++i) {
    const double any = std::bit_cast<double>(random());
    if (!std::isnan(any)) expectSameBitsAsTrunc(any);
    expectSameBitsAsTrunc(fraction(random));
  }
}

// The position as a truncation, a sum in double and one saturation at the end.
int32_t referenceSamplePosition(double layerPosition, double layerToFixed, int64_t fixedOffset) {
  return saturatingTruncate(std::trunc(layerPosition * layerToFixed) + static_cast<double>(fixedOffset));
}

TEST(FixedSamplePositionTest, MatchesTheDoubleFormulaAcrossRangesAndOffsets) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr int64_t kTwo53 = int64_t{1} << 53;
  const double positions[] = {0.0, -0.0, 0.3, -0.3, 1919.99999, -1919.99999, 32767.5, -32768.5, 32768.0,
                              -32769.0, 1e9, -1e9, 7.0e13, -7.0e13, 7.1e13, 1e300, -1e300, kInf, -kInf, kNaN};
  const double scales[] = {65536.0, 0.5 * 65536, 100 * 65536.0, 1.0};
  // Offsets of image origins, in 16.16, up to and past the largest that the plan makes (2^48).
  const int64_t offsets[] = {0, 65536, -65536, int64_t{1} << 47, -(int64_t{1} << 48), kTwo53, -kTwo53,
                             kTwo53 + 1, -(kTwo53 + 1), int64_t{1} << 62, std::numeric_limits<int64_t>::min()};
  for (const double position : positions) {
    for (const double scale : scales) {
      for (const int64_t offset : offsets) {
        EXPECT_EQ(fixedSamplePosition(position, scale, offset), referenceSamplePosition(position, scale, offset))
            << "position " << position << ", scale " << scale << ", offset " << offset;
      }
    }
  }
}

TEST(FixedSamplePositionTest, SumsThatCancelAcrossTheInt32RangeMatchTheDoubleFormula) {
  // A large position and an opposite offset whose sum lands inside, on or just past the bounds.
  std::mt19937_64 random(4711);
  std::uniform_int_distribution<int64_t> offsetOf(-(int64_t{1} << 48), int64_t{1} << 48);
  std::uniform_int_distribution<int64_t> nearBound(-3, 3);
  for (int i = 0; i < 100000; ++i) {
    const int64_t offset = offsetOf(random);
    const int64_t target = (i % 2 == 0 ? kInt32Max : int64_t{kInt32Min}) + nearBound(random);
    const double position = static_cast<double>(target - offset) + 0.25 * static_cast<double>(i % 4);
    EXPECT_EQ(fixedSamplePosition(position, 1.0, offset), referenceSamplePosition(position, 1.0, offset))
        << "position " << position << ", offset " << offset;
  }
}

}  // namespace
}  // namespace tesselon
