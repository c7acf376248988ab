/*
 * Checks that parseRatio keeps numerator and denominator as typed and refuses malformed or
 * non-positive ratios, and that parseRenderScale also refuses ratios above one.
 */
#include "renderer/command/ratio_parser.h"

#include <gtest/gtest.h>

namespace tesselon {
namespace {

TEST(ParseRatio, KeepsTheRatioAsWritten) {
  struct Case {
    const char* text;
    int32_t num;
    uint32_t den;
  };
  // "2/4" is not reduced to 1/2, and a lone whole number gets the denominator 1.
  const Case cases[] = {{"1/2", 1, 2}, {"2/4", 2, 4}, {"2", 2, 1}, {"10/11", 10, 11}, {"2147483647/1", 2147483647, 1}};
  for (const Case& c : cases) {
    Expected<Ratio> ratio = parseRatio(c.text);
    ASSERT_TRUE(ratio) << c.text << ": " << ratio.error();
    EXPECT_EQ(ratio.value().num, c.num) << c.text;
    EXPECT_EQ(ratio.value().den, c.den) << c.text;
  }
}

TEST(ParseRatio, RejectsZeroNegativeAndMalformedRatios) {
  const char* cases[] = {"", "0/1", "1/0", "-1/2", "1/-2", "1/", "/2", "1//2", "0.5", "1/2/3", "a/b", "2147483648/1"};
  for (const char* text : cases) EXPECT_FALSE(parseRatio(text)) << text;
}

TEST(ParseRenderScale, AcceptsAtMostOne) {
  for (const char* text : {"1", "1/1", "1/2", "3/4", "7/7"}) EXPECT_TRUE(parseRenderScale(text)) << text;
  // The last ratio exceeds one by less than 0.0000000005, which a comparison in single precision
  // would round away.
  for (const char* text : {"2", "3/2", "2147483647/2147483646"}) {
    Expected<Ratio> scale = parseRenderScale(text);
    ASSERT_FALSE(scale) << text;
    EXPECT_NE(scale.error().find("above 1/1"), std::string::npos) << scale.error();
  }
}

}  // namespace
}  // namespace tesselon
