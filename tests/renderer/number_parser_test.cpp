/*
 * Checks the command line's text parsers for decimals, whole numbers in a range, ratios and render
 * scales, along with the quoting of bad text in error messages. Mostly, a table of inputs runs
 * through one parser: accepted text has to give the exact value, refused text an Expected that
 * tests false and, where the wording matters, an error containing a telling fragment. ASSERT ends
 * a test before value() or error() is read from the wrong kind of result.
 */
#include "renderer/command/number_parser.h"

#include <gtest/gtest.h>

namespace tesselon {
namespace {

TEST(ParseNumber, AcceptsDecimalNumbers) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading zeros do not switch to octal, so "007" is 7. The comparison below is exact, so parsing
  // has to reach the same double as the literal.
  const Case cases[] = {{"0", 0.0},     {"12", 12.0},   {"-0.5", -0.5},  {"+3.25", 3.25},
                        {".5", 0.5},    {"5.", 5.0},    {"1e3", 1000.0}, {"-2.5E-2", -0.025},
                        {"007", 7.0},   {"360", 360.0}, {"1e308", 1e308}};
  for (const Case& c : cases) {
    Expected<double> parsed = parseNumber(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed.value(), c.value) << c.text;
  }
}

TEST(ParseNumber, RejectsAnythingElseWithTheTextInTheMessage) {
  using namespace std::literals;
  // The sv suffix keeps the length, so "1\0002" is three characters: 1, a zero byte (the octal
  // escape takes three digits) and 2. A parser stopping at the zero byte would accept it as 1.
  // "1e999" is well formed but above the largest double, about 1.8e308.
  const std::string_view cases[] = {""sv,    " 1"sv,  "1 "sv,   "1.2.3"sv, "abc"sv,   "12abc"sv, "0x10"sv,
                                    "1,5"sv, "+"sv,   "++1"sv,  "+-1"sv,   "-"sv,     "inf"sv,   "nan"sv,
                                    "-inf"sv, "1e999"sv, "--5"sv, "1e"sv,   "\x01"sv,  "٣"sv,     "1\0002"sv};
  for (std::string_view text : cases) {
    Expected<double> parsed = parseNumber(text);
    ASSERT_FALSE(parsed) << quoteForMessage(text) << " parsed as " << parsed.value();
    EXPECT_NE(parsed.error().find(quoteForMessage(text)), std::string::npos) << parsed.error();
  }
}

TEST(ParseInteger, AcceptsWholeNumbersInRange) {
  EXPECT_EQ(parseInteger("42").value(), 42);
  EXPECT_EQ(parseInteger("+7", 0, 10).value(), 7);
  // The digits alone exceed INT64_MAX by one, so reading them as a positive int64_t and negating
  // afterwards would overflow.
  EXPECT_EQ(parseInteger("-9223372036854775808").value(), INT64_MIN);
  EXPECT_EQ(parseInteger("10", 0, 10).value(), 10);
}

TEST(ParseInteger, RejectsFractionsGarbageAndValuesOutOfRange) {
  struct Case {
    const char* text;
    const char* messagePart;
  };
  // Twenty nines do not fit an int64_t, yet the text is a whole number, so the range is what the
  // message has to blame.
  const Case cases[] = {{"1.5", "not a whole number"},
                        {"", "not a whole number"},
                        {"12x", "not a whole number"},
                        {"11", "out of range (0 to 10)"},
                        {"-1", "out of range (0 to 10)"},
                        {"99999999999999999999", "out of range"}};
  for (const Case& c : cases) {
    Expected<int64_t> parsed = parseInteger(c.text, 0, 10);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.error().find(c.messagePart), std::string::npos) << parsed.error();
  }
}

TEST(QuoteForMessage, EscapesControlCharactersAndShortensLongText) {
  EXPECT_EQ(quoteForMessage("a\"b"), "\"a\\\"b\"");
  // The explicit length of 4 takes in the final zero byte, which a plain C string would lose.
  EXPECT_EQ(quoteForMessage(std::string_view("a\nb\0", 4)), "\"a\\x0Ab\\x00\"");
  const std::string quoted = quoteForMessage(std::string(500, 'x'));
  EXPECT_LT(quoted.size(), 70u);
  EXPECT_NE(quoted.find("...\""), std::string::npos);
}

TEST(ParseRatio, KeepsTheRatioAsWritten) {
  struct Case {
    const char* text;
    int32_t num;
    uint32_t den;
  };
  const Case cases[] = {{"1/2", 1, 2}, {"2/4", 2, 4}, {"2", 2, 1}, {"10/11", 10, 11}, {"2147483647/1", 2147483647, 1}};
  for (const Case& c : cases) {
    Expected<PF_RationalScale> ratio = parseRatio(c.text);
    ASSERT_TRUE(ratio) << c.text << ": " << ratio.error();
    EXPECT_EQ(ratio.value().num, c.num) << c.text;
    EXPECT_EQ(ratio.value().den, c.den) << c.text;
  }
}

TEST(ParseRatio, RejectsZeroNegativeAndMalformedRatios) {
  const char* cases[] = {"", "0/1", "1/0", "-1/2", "1/-2", "1/", "/2", "1//2", "1/2/3", "a/b", "2147483648/1",
                         "0.0", "-0.5", ".", "1.2.3", "5e-1", "0.5/2", "1,5", " 0.5"};
  for (const char* text : cases) EXPECT_FALSE(parseRatio(text)) << text;
}

// A decimal is the ratio it is exactly, in lowest terms; one that no ratio of 32-bit whole
// numbers is exactly is refused saying so.
TEST(ParseRatio, TakesDecimalsExactlyOrRefusesThem) {
  struct Case {
    const char* text;
    int32_t num;
    uint32_t den;
  };
  // Reduction at work: 1.0925 is 10925/10000, and dividing both by 25 gives 437/400. Trailing
  // zeros must not count against the 32-bit limit.
  const Case cases[] = {{"0.5", 1, 2},    {"1.5", 3, 2},       {".25", 1, 4},         {"2.", 2, 1},
                        {"+0.75", 3, 4},  {"1.0", 1, 1},       {"0.500000000000000000000", 1, 2},
                        {"0.0009765625", 1, 1024}, {"1.0925", 437, 400}, {"2147483647.0", 2147483647, 1}};
  for (const Case& c : cases) {
    Expected<PF_RationalScale> ratio = parseRatio(c.text);
    ASSERT_TRUE(ratio) << c.text << ": " << ratio.error();
    EXPECT_EQ(ratio.value().num, c.num) << c.text;
    EXPECT_EQ(ratio.value().den, c.den) << c.text;
  }
  // 0.3333333333 is 3333333333/10000000000, already in lowest terms and too large. The last text
  // would round to 1 if it went through a double, and so be wrongly accepted.
  for (const char* text : {"0.3333333333", "0.00000000001", "2147483648.5", "1.0000000000000000001"}) {
    Expected<PF_RationalScale> ratio = parseRatio(text);
    ASSERT_FALSE(ratio) << text;
    EXPECT_NE(ratio.error().find("no ratio of whole numbers up to 2147483647 is exactly"), std::string::npos)
        << ratio.error();
  }
}

TEST(ParseRenderScale, AcceptsAtMostOne) {
  for (const char* text : {"1", "1/1", "1/2", "3/4", "7/7", "0.5", "1.0"}) EXPECT_TRUE(parseRenderScale(text)) << text;
  for (const char* text : {"2", "3/2", "2147483647/2147483646", "1.5"}) {
    Expected<PF_RationalScale> scale = parseRenderScale(text);
    ASSERT_FALSE(scale) << text;
    EXPECT_NE(scale.error().find("above 1/1"), std::string::npos) << scale.error();
  }
}

}  // namespace
}  // namespace tesselon
