/*
 * Builds the text of a progress line and keeps it rewritten in place on a stream. Both forms of
 * update build the text outside the lock and pass it to draw, which compares it with shown_, the
 * text now on the line, and writes only a change. One mutex guards shown_ and the writing, so
 * updates, finish and say from several threads do not mix their output. Whether anything is drawn
 * is settled once, in the constructor.
 */
#include "renderer/command/progress_display.h"

#include <unistd.h>

#include <algorithm>

#include "image_io/sibling_temp_file.h"

namespace tesselon {

std::string formatProgressLine(std::string_view label, int64_t done, int64_t total, int barWidth) {
  const double fraction = total <= 0 ? 1.0 : double(std::clamp<int64_t>(done, 0, total)) / double(total);
  return formatProgressLine(label, done, total, fraction, barWidth);
}

std::string formatProgressLine(std::string_view label, int64_t done, int64_t total, double fraction, int barWidth) {
  // With done 12 of 48 the fraction is 0.25: 5 of 20 cells are filled and the line reads 25%. Both
  // figures are cut, not rounded, so 47 of 48 shows 19 cells and 97% rather than looking complete.
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int64_t shownDone = total <= 0 ? 0 : std::clamp<int64_t>(done, 0, total);
  const int width = std::max(barWidth, 1);
  const int filled = std::clamp(int(fraction * width), 0, width);
  std::string line(label);
  line += ' ' + std::to_string(shownDone) + '/' + std::to_string(std::max<int64_t>(total, 0)) + " [";
  line.append(std::size_t(filled), '=');
  line.append(std::size_t(width - filled), ' ');
  line += "] " + std::to_string(int(fraction * 100.0)) + '%';
  return line;
}

ProgressDisplay::ProgressDisplay(std::FILE* stream, ProgressMode mode)
    : stream_(stream),
      enabled_(stream != nullptr &&
               (mode == ProgressMode::Always || (mode == ProgressMode::Automatic && ::isatty(::fileno(stream)) == 1))) {}

ProgressDisplay::~ProgressDisplay() { finish(); }

void ProgressDisplay::update(std::string_view label, int64_t done, int64_t total) {
  if (!enabled_) return;
  draw(formatProgressLine(label, done, total));
}

void ProgressDisplay::update(std::string_view label, int64_t done, int64_t total, double fraction) {
  if (!enabled_) return;
  draw(formatProgressLine(label, done, total, fraction, 20));
}

void ProgressDisplay::draw(std::string line) {
  const std::lock_guard lock(mutex_);
  if (line == shown_) return;
  // Spaces blank out what is left of a longer previous line; a carriage return works on
  // terminals and in logs alike, unlike terminal escape codes.
  const std::size_t blank = shown_.size() > line.size() ? shown_.size() - line.size() : 0;
  // The width of the empty string gives the spaces: a line of 28 characters over one of 30 is
  // followed by 2.
  std::fprintf(stream_, "\r%s%*s", line.c_str(), int(blank), "");
  std::fflush(stream_);
  shown_ = std::move(line);
  noteOpenLine(true);
}

void ProgressDisplay::finish() {
  if (!enabled_) return;
  const std::lock_guard lock(mutex_);
  finishLocked();
}

// The caller must hold mutex_. It is apart from finish because say already has the lock, and a
// std::mutex must not be locked twice by one thread. With no line shown it does nothing, so
// repeated calls add no blank lines.
void ProgressDisplay::finishLocked() {
  if (shown_.empty()) return;
  std::fputc('\n', stream_);
  std::fflush(stream_);
  shown_.clear();
  noteOpenLine(false);
}

void ProgressDisplay::say(const std::string& line) {
  const std::lock_guard lock(mutex_);
  if (enabled_) finishLocked();
  // Messages are printed even when the progress line is disabled, and go to stderr when there is
  // no stream.
  std::fputs(line.c_str(), stream_ != nullptr ? stream_ : stderr);
  std::fflush(stream_ != nullptr ? stream_ : stderr);
}

}  // namespace tesselon
