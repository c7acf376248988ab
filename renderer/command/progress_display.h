#pragma once
// A progress line on a terminal, such as "frame 12/48 [=====               ] 25%",
// rewritten in place as work advances. Any thread may update it (the threads that render
// rows and write files tell how far they are); lines printed while it is shown go through say.
#include <cstdint>
#include <cstdio>
#include <mutex>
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
// The same with the bar and the percentage showing fraction (0 to 1, clamped) rather than done / total.
std::string formatProgressLine(std::string_view label, int64_t done, int64_t total, double fraction, int barWidth);

class ProgressDisplay {
 public:
  ProgressDisplay(std::FILE* stream, ProgressMode mode);
  ~ProgressDisplay();  // ends the line if one is shown
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // Whether the line is drawn at all.
  bool enabled() const { return enabled_; }
  // Redraws the line when its text changed.
  void update(std::string_view label, int64_t done, int64_t total);
  // The same with the share of the work done given apart from the count (a frame part done).
  void update(std::string_view label, int64_t done, int64_t total, double fraction);
  // Ends the shown line with a newline, so that later messages start on their own line.
  void finish();
  // Prints a whole line of text (ending in a newline) on the stream, below the progress line
  // if one is shown; the next update draws it again.
  void say(const std::string& line);

 private:
  void draw(std::string line);
  void finishLocked();

  std::FILE* stream_;
  bool enabled_;
  std::mutex mutex_;
  std::string shown_;  // the text on the line now, empty when none
};

}  // namespace tesselon
