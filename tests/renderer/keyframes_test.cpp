/*
 * Checks text that gives a parameter's value over time, either one constant or a list of
 * frame:value keys. Parsed tracks are sampled at chosen frames, including fractional ones, and
 * asked for their extremes. Malformed lists need only fail, as their messages are not examined.
 */
#include "renderer/command/keyframes.h"

#include <gtest/gtest.h>

namespace tesselon {
namespace {

TEST(ParseKeyframes, ConstantsAndKeyListsGiveTheirValuesOverTime) {
  struct Sample {
    double frame, value;
  };
  struct Case {
    const char* text;
    std::vector<Sample> samples;
  };
  // Values run in a straight line between keys and hold still outside them. With 0:0,48:360, frame
  // 12 is a quarter of the way and gives 90, and frame 100 stays at 360. Blanks around keys and
  // colons are allowed.
  const Case cases[] = {
      {"45", {{0, 45}, {1000, 45}}},
      {"-0.5", {{3, -0.5}}},
      {"0:0,48:360", {{0, 0}, {12, 90}, {24, 180}, {47.5, 356.25}, {48, 360}, {100, 360}}},
      {"10:5", {{0, 5}, {10, 5}, {20, 5}}},  // one key holds everywhere
      {"4:100, 8:-100 ,12 : 0", {{0, 100}, {4, 100}, {6, 0}, {8, -100}, {10, -50}, {12, 0}, {13, 0}}},
      {"0:-2000,1:2000", {{0.5, 0}}},
  };
  for (const Case& c : cases) {
    Expected<KeyframeTrack> track = parseKeyframes(c.text);
    ASSERT_TRUE(track) << c.text << ": " << track.error();
    for (const Sample& s : c.samples) EXPECT_DOUBLE_EQ(track.value().valueAt(s.frame), s.value) << c.text << " @ " << s.frame;
  }
}

TEST(ParseKeyframes, RangeOfValuesIsThatOfTheKeys) {
  Expected<KeyframeTrack> track = parseKeyframes("0:10,5:-3,9:7");
  ASSERT_TRUE(track);
  EXPECT_EQ(track.value().minValue(), -3);
  EXPECT_EQ(track.value().maxValue(), 10);
  EXPECT_FALSE(track.value().isConstant());
  EXPECT_TRUE(parseKeyframes("3").value().isConstant());
}

TEST(ParseKeyframes, RejectsMalformedLists) {
  // Key frames must be whole, not negative and strictly rising, so a repeated frame is refused
  // too. Values must be finite, and bare numbers cannot form a list.
  const char* cases[] = {"",        "abc",      "0:0,",     ",0:0",    "0:0,,4:1", "0:",      ":5",
                         "0:0,0:5", "5:0,4:1",  "-1:0",     "1.5:0",   "0:x",      "0:0;4:1", "0:1:2",
                         "0:inf",   "0:nan",    "2147483648:0", "45,90", "0:0 4:1"};
  for (const char* text : cases) {
    EXPECT_FALSE(parseKeyframes(text)) << "\"" << text << "\" parsed";
  }
}

}  // namespace
}  // namespace tesselon
