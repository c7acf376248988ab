#include "renderer/command/frame_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tesselon {
namespace {

TEST(ParseFrameRange, AcceptsSingleFramesRangesAndSteps) {
  struct Case {
    const char* text;
    int64_t first, last, step, count, lastRendered;
  };
  // The count is the whole steps that fit, plus one. For 1-48x2, 47 / 2 gives 23, so there are 24
  // frames and the last one rendered is 1 + 23 * 2 = 47. A step longer than the range leaves the
  // first frame alone, as in 3-4x10.
  const Case cases[] = {
      {"7", 7, 7, 1, 1, 7},
      {"0", 0, 0, 1, 1, 0},
      {"1-48", 1, 48, 1, 48, 48},
      {"5-5", 5, 5, 1, 1, 5},
      {"1-48x2", 1, 48, 2, 24, 47},  // the last frame is not on the step
      {"0-10x5", 0, 10, 5, 3, 10},
      {"3-4x10", 3, 4, 10, 1, 3},
      {"2147483647", 2147483647, 2147483647, 1, 1, 2147483647},
      {"0-2147483647x2147483647", 0, 2147483647, 2147483647, 2, 2147483647},
  };
  for (const Case& c : cases) {
    Expected<FrameRange> range = parseFrameRange(c.text);
    ASSERT_TRUE(range) << c.text << ": " << range.error();
    EXPECT_EQ(range.value().first, c.first) << c.text;
    EXPECT_EQ(range.value().last, c.last) << c.text;
    EXPECT_EQ(range.value().step, c.step) << c.text;
    EXPECT_EQ(range.value().count(), c.count) << c.text;
    // frameAt counts from 0, so count() - 1 is the last valid index.
    EXPECT_EQ(range.value().frameAt(range.value().count() - 1), c.lastRendered) << c.text;
  }
}

TEST(ParseFrameRange, RejectsWhatIsNotARangeNamingTheText) {
  // Ranges may not run backwards, a step must be positive and needs a range before it (7x2 is
  // refused), and blanks are not trimmed. 2147483648 is one past the largest frame accepted above.
  // "1,3" is a list, which only parseFrameList takes.
  const char* cases[] = {"",      "-",      "-3",     "9-3",    "1-",       "-5-9",  "a-b",  "1-48x0", "1-48x",
                         "1-48x-2", "7x2",  "1.5-3",  " 1-3",   "1-3 ",     "1--3",  "1-3-5", "2147483648",
                         "0-2147483648", "1,3", "1-48y2"};
  for (const char* text : cases) {
    Expected<FrameRange> range = parseFrameRange(text);
    ASSERT_FALSE(range) << text << " parsed";
    EXPECT_NE(range.error().find("frame range \"" + std::string(text) + "\""), std::string::npos) << range.error();
  }
}

// Lists render their ranges in the order written; each piece is checked as a range.
TEST(ParseFrameList, RendersTheRangesInTheOrderWritten) {
  struct Case {
    const char* text;
    std::vector<int64_t> frames;
  };
  const Case cases[] = {
      {"7", {7}},
      {"1-3,20,30-36x3", {1, 2, 3, 20, 30, 33, 36}},
      {"9,2-3", {9, 2, 3}},
  };
  for (const Case& c : cases) {
    Expected<FrameList> list = parseFrameList(c.text);
    ASSERT_TRUE(list) << c.text << ": " << list.error();
    std::vector<int64_t> frames;
    for (int64_t i = 0; i < list.value().count(); ++i) frames.push_back(list.value().frameAt(i));
    EXPECT_EQ(frames, c.frames) << c.text;
    // latest() is the highest frame, not the last one written: 9,2-3 ends on 3 but gives 9.
    EXPECT_EQ(list.value().latest(), *std::max_element(c.frames.begin(), c.frames.end())) << c.text;
  }
  for (const char* text : {"", ",", "1,", ",1", "1,,2", "1-3,a", "1-3;5"}) {
    Expected<FrameList> list = parseFrameList(text);
    EXPECT_FALSE(list) << text;
    // EXPECT_FALSE lets the loop go on after a failure, so the error is read only when there is
    // one.
    if (!list) {
      EXPECT_NE(list.error().find("frame range"), std::string::npos) << list.error();
    }
  }
}

// A frame listed twice would be written twice (and fall to two tasks under --chunk): the
// list is refused with the first such frame, however the ranges meet.
TEST(ParseFrameList, RefusesAFrameListedTwiceNamingIt) {
  struct Case {
    const char* text;
    int64_t repeated;
  };
  const Case cases[] = {
      {"1-3,2", 2}, {"1,1", 1}, {"5-9,0-5", 5}, {"0-20x5,3-30x7", 10}, {"7,1-3,7", 7}, {"0-2147483647x1073741823,2147483646", 2147483646},
  };
  for (const Case& c : cases) {
    Expected<FrameList> list = parseFrameList(c.text);
    ASSERT_FALSE(list) << c.text;
    EXPECT_NE(list.error().find("frame " + std::to_string(c.repeated) + " is listed more than once"), std::string::npos)
        << c.text << ": " << list.error();
  }
  // Ranges that interleave without meeting are one list.
  for (const char* text : {"0-10x2,1-11x2", "1-3,4-6", "9,8,7"}) EXPECT_TRUE(parseFrameList(text)) << text;
}

// Lists up to the limit are taken, longer ones refused whatever their shape, naming the limit.
TEST(ParseFrameList, HoldsAtMostTheLimitOfFrames) {
  // Ranges include both ends, so 0-999999 already holds the full 1000000 frames.
  const std::string last = std::to_string(kMaxFramesInList - 1);
  for (const std::string& text : {"0-" + last, "1-" + std::to_string(kMaxFramesInList), "0-" + last + "x1"}) {
    Expected<FrameList> list = parseFrameList(text);
    ASSERT_TRUE(list) << text << ": " << list.error();
    EXPECT_EQ(list.value().count(), kMaxFramesInList);
  }
  // In turn: one frame too many, the widest range, a full range that a second piece pushes over,
  // and a stepped range that still has 1073741824 frames. The limit therefore applies to the sum
  // over the pieces.
  for (const std::string& text : {"0-" + std::to_string(kMaxFramesInList), std::string("0-2147483647"), "0-" + last + ",7",
                                  std::string("0-2147483647x2,0")}) {
    Expected<FrameList> list = parseFrameList(text);
    ASSERT_FALSE(list) << text;
    // The limit is spelled out here, so a change to kMaxFramesInList must change this text too.
    EXPECT_NE(list.error().find("more than the 1000000 that one run renders"), std::string::npos) << list.error();
  }
}

// A list of many short ranges (as long as a command line holds) is walked frame by frame as
// written; each frame is found among the ranges by bisection, not by a walk over them.
TEST(ParseFrameList, FindsEachFrameOfAListOfManyRanges) {
  std::string text;
  std::vector<int64_t> expected;
  for (int64_t r = 0; r < 10000; ++r) {
    // Out of order, some of one frame, none overlapping another.
    const int64_t first = (r * 7919) % 100000 * 100, last = first + r % 90;
    text += (r == 0 ? "" : ",") + std::to_string(first) + "-" + std::to_string(last);
    for (int64_t f = first; f <= last; ++f) expected.push_back(f);
  }
  Expected<FrameList> list = parseFrameList(text);
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list.value().count(), int64_t(expected.size()));
  for (int64_t i = 0; i < list.value().count(); ++i) {
    if (list.value().frameAt(i) != expected[std::size_t(i)]) {
      ADD_FAILURE() << "frame " << i << " is " << list.value().frameAt(i) << ", not " << expected[std::size_t(i)];
      break;
    }
  }
}

}  // namespace
}  // namespace tesselon
