#include "renderer/command/progress_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tesselon {
namespace {

TEST(FormatProgressLine, ShowsTheShareDoneClampedToTheTotal) {
  struct Case {
    int64_t done, total;
    int width;
    const char* line;
  };
  const Case cases[] = {
      {0, 4, 8, "frame 0/4 [        ] 0%"},
      {1, 4, 8, "frame 1/4 [==      ] 25%"},
      {4, 4, 8, "frame 4/4 [========] 100%"},
      {7, 4, 8, "frame 4/4 [========] 100%"},
      {-3, 4, 8, "frame 0/4 [        ] 0%"},
      {1, 3, 3, "frame 1/3 [=  ] 33%"},
      {0, 0, 4, "frame 0/0 [====] 100%"},  // nothing to do is done
      {2, 5, 0, "frame 2/5 [ ] 40%"},      // at least one column of bar
  };
  for (const Case& c : cases) EXPECT_EQ(formatProgressLine("frame", c.done, c.total, c.width), c.line);
}

std::string shownOn(ProgressMode mode) {
  std::FILE* file = std::tmpfile();  // a file, not a terminal
  {
    ProgressDisplay display(file, mode);
    display.update("frame", 1, 2);
    display.update("frame", 1, 2);  // unchanged: not drawn again
    display.update("frame", 2, 2);
  }
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
  std::fclose(file);
  return text;
}

TEST(ProgressDisplay, DrawsOnlyWhenAskedOrOnATerminal) {
  EXPECT_EQ(shownOn(ProgressMode::Automatic), "");
  EXPECT_EQ(shownOn(ProgressMode::Never), "");
  EXPECT_EQ(shownOn(ProgressMode::Always),
            "\rframe 1/2 [==========          ] 50%\rframe 2/2 [====================] 100%\n");
}

// A share of the work given apart from the count: the bar and percentage follow the share, the
// count stays the frames done; a line said while the bar is shown goes below it.
TEST(ProgressDisplay, ShowsAShareWithinAFrameAndSaysLinesBelowTheBar) {
  EXPECT_EQ(formatProgressLine("frame", 0, 1, 0.25, 8), "frame 0/1 [==      ] 25%");
  EXPECT_EQ(formatProgressLine("frame", 1, 2, 1.5, 4), "frame 1/2 [====] 100%");
  std::FILE* file = std::tmpfile();
  {
    ProgressDisplay display(file, ProgressMode::Always);
    display.update("frame", 0, 1, 0.5);
    display.say("tesselon-render: warning: w\n");
    display.update("frame", 1, 1, 1.0);
  }
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
  std::fclose(file);
  EXPECT_EQ(text, "\rframe 0/1 [==========          ] 50%\ntesselon-render: warning: w\n"
                  "\rframe 1/1 [====================] 100%\n");
}

}  // namespace
}  // namespace tesselon
