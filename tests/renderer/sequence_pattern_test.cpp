/*
 * Checks parseSequencePattern from both sides: a table of patterns that must parse, each with the
 * name it gives for one frame, and a table of patterns that must be refused. A pattern is parsed
 * once, into a SequencePattern or an error, and expand() then turns a frame number into a file
 * name.
 */
#include "renderer/command/sequence_pattern.h"

#include <gtest/gtest.h>

namespace tesselon {
namespace {

TEST(SequencePattern, ExpandsEveryFrameField) {
  struct Case {
    const char* pattern;
    int64_t frame;
    const char* name;
    // False where the name is the same for any frame, even if an escape was undone: "100%%.png"
    // gives "100%.png" and has no field.
    bool hasField;
  };
  const Case cases[] = {
      {"out.####.png", 7, "out.0007.png", true},
      {"out.####.png", 123456, "out.123456.png", true},  // wider than the field: not cut
      {"out.%04d.png", 42, "out.0042.png", true},
      {"out.%d.png", 42, "out.42.png", true},
      {"out.%d.png", 0, "out.0.png", true},
      {"out.%012d.exr", 5, "out.000000000005.exr", true},
      {"#/shot_##.tif", 3, "3/shot_03.tif", true},
      {"a%%b.%03d.png", 9, "a%b.009.png", true},
      {"plain.png", 9, "plain.png", false},
      {"100%%.png", 1, "100%.png", false},
      {"take%#1.png", 4, "take#1.png", false},  // a '#' that is no frame field
      {"shot%#.####.png", 12, "shot#.0012.png", true},
      {"%%#.png", 3, "%3.png", true},  // "%%" then a field
      {"", 1, "", false},
  };
  for (const Case& c : cases) {
    Expected<SequencePattern> pattern = parseSequencePattern(c.pattern);
    // ASSERT, since the lines below call value(), which needs a parsed pattern.
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error();
    EXPECT_EQ(pattern.value().expand(c.frame), c.name) << c.pattern;
    EXPECT_EQ(pattern.value().hasFrameField(), c.hasField) << c.pattern;
  }
}

// Anything after '%' other than the frame fields and "%%" is refused, never passed to printf.
TEST(SequencePattern, RefusesOtherDirectivesAndOverlongFields) {
  const char* cases[] = {"out.%s.png",  "out.%n.png",   "out.%x.png",  "out.%4d.png", "out.%-4d.png", "out.%0d.png",
                         "out.%01.png", "out.%012.png", "trailing%",   "out.%021d.png",
                         "out.#####################.png"};
  for (const char* text : cases) {
    Expected<SequencePattern> pattern = parseSequencePattern(text);
    ASSERT_FALSE(pattern) << text << " gave " << pattern.value().expand(1);
    // The message must quote the pattern as it was given.
    EXPECT_NE(pattern.error().find(text), std::string::npos) << pattern.error();
  }
}

}  // namespace
}  // namespace tesselon
