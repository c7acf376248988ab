#pragma once
// A progress line on a terminal, such as "frame 12/48 [=====               ] 25%",
// rewritten in place as work advances. Meant for one thread: the one that drives
// the work and calls update.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tesselon {

enum class ProgressMode {
  Automatic,  // shown only when the stream is a terminal
  Always,     // shown on any stream (as with --progress)
  Never,
};

// "LABEL DONE/TOTAL [bar] PERCENT%"; done is clamped to 0..total, and a total of 0 or
// less counts as complete.
std::string formatProgressLine(std::string_view label, int64_t done, int64_t total, int barWidth = 20);

class ProgressDisplay {
 public:
  ProgressDisplay(std::FILE* stream, ProgressMode mode);
  ~ProgressDisplay();  // ends the line if one is shown
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // Redraws the line when its text changed.
  void update(std::string_view label, int64_t done, int64_t total);
  // Ends the shown line with a newline, so that later messages start on their own line.
  void finish();

 private:
  std::FILE* stream_;
  bool enabled_;
  std::string shown_;  // the text on the line now, empty when none
};

}  // namespace tesselon
