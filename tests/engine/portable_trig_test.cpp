// Our sine and cosine against the C library's (glibc's, correctly rounded in practice): at most
// one unit in the last place apart over every range of arguments, and exact where the result
// is fixed by the argument alone.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "engine/portable_trig.h"

namespace tesselon {
namespace {

// Doubles mapped to integers in their order, so that a difference counts units in the last place.
int64_t orderedBits(double d) {
  const int64_t i = std::bit_cast<int64_t>(d);
  return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
}

uint64_t ulpsApart(double a, double b) {
  const int64_t d = orderedBits(a) - orderedBits(b);
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

struct ArgumentRange {
  std::string name;
  // Draws one argument from the generator.
  double (*draw)(std::mt19937_64& random);
};

void PrintTo(const ArgumentRange& range, std::ostream* os) { *os << range.name; }

double uniform(std::mt19937_64& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

const ArgumentRange kRanges[] = {
    {"Tiny", [](std::mt19937_64& r) { return std::ldexp(uniform(r, -1, 1), -20); }},
    {"WithinQuarterPi", [](std::mt19937_64& r) { return uniform(r, -0.8, 0.8); }},
    {"OneTurn", [](std::mt19937_64& r) { return uniform(r, -7, 7); }},
    // What the plug-in passes: a 16.16 angle in degrees, in radians, and that minus pi/2.
    {"FixedAngles",
     [](std::mt19937_64& r) {
       const double degrees = static_cast<int32_t>(r() >> 32) / 65536.0;
       return degrees * 0.017453292519943295 + ((r() & 1) ? -1.5707963267948966 : 0.0);
     }},
    // Close to multiples of pi/2, where the reduction cancels most bits.
    {"NearQuarterTurns",
     [](std::mt19937_64& r) {
       const double k = static_cast<double>(static_cast<int64_t>(r() % 2000001) - 1000000);
       return k * 1.5707963267948966 + uniform(r, -1e-9, 1e-9);
     }},
    {"Medium", [](std::mt19937_64& r) { return uniform(r, -8e5, 8e5); }},
    {"AroundReductionSwitch", [](std::mt19937_64& r) { return uniform(r, 8.2e5, 8.3e5) * ((r() & 1) ? 1 : -1); }},
    {"Large", [](std::mt19937_64& r) { return std::ldexp(uniform(r, 0.5, 1), static_cast<int>(r() % 1004) + 20); }},
    {"AnyFiniteBits",
     [](std::mt19937_64& r) {
       const double d = std::bit_cast<double>(r());
       return std::isfinite(d) ? d : 1.0;
     }},
};

class PortableTrigRange : public testing::TestWithParam<ArgumentRange> {};

TEST_P(PortableTrigRange, WithinOneUlpOfTheCLibrary) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 50000; ++i) {
    const double x = GetParam().draw(random);
    ASSERT_LE(ulpsApart(portableSin(x), std::sin(x)), 1u) << std::hexfloat << "sin " << x;
    ASSERT_LE(ulpsApart(portableCos(x), std::cos(x)), 1u) << std::hexfloat << "cos " << x;
    // Odd and even exactly: the reduction treats the sign on its own.
    ASSERT_EQ(std::bit_cast<uint64_t>(portableSin(-x)), std::bit_cast<uint64_t>(-portableSin(x))) << x;
    ASSERT_EQ(std::bit_cast<uint64_t>(portableCos(-x)), std::bit_cast<uint64_t>(portableCos(x))) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, PortableTrigRange, testing::ValuesIn(kRanges),
                         [](const testing::TestParamInfo<ArgumentRange>& info) { return info.param.name; });

TEST(PortableTrig, ExactResults) {
  struct Case {
    double x;
    double sin;
    double cos;
  };
  const double smallest = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {0.0, 0.0, 1.0},
      {smallest, smallest, 1.0},
      {-smallest, -smallest, 1.0},
      {1e-10, 1e-10, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<uint64_t>(portableSin(c.x)), std::bit_cast<uint64_t>(c.sin)) << c.x;
    EXPECT_EQ(std::bit_cast<uint64_t>(portableCos(c.x)), std::bit_cast<uint64_t>(c.cos)) << c.x;
  }
  EXPECT_TRUE(std::signbit(portableSin(-0.0)));
}

TEST(PortableTrig, NotANumberForInfinitiesAndNaN) {
  const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const double x : values) {
    EXPECT_TRUE(std::isnan(portableSin(x))) << x;
    EXPECT_TRUE(std::isnan(portableCos(x))) << x;
  }
}

}  // namespace
}  // namespace tesselon
