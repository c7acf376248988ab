#pragma once
// The frames of a sequence: "7", "1-48" or "1-48x2" (every second frame), or a list of
// them, "1-10,20,30-40x2".
#include <cstdint>
#include <string_view>
#include <vector>

#include "image_io/expected.h"

namespace tesselon {

struct FrameRange {
  int64_t first = 0;
  int64_t last = 0;  // included; reached only when (last - first) is a multiple of step
  int64_t step = 1;

  int64_t count() const { return (last - first) / step + 1; }
  int64_t frameAt(int64_t index) const { return first + index * step; }
};

// Frames are whole numbers from 0 to 2147483647 (the host's 32-bit times); FIRST-LAST
// needs LAST >= FIRST; a step after 'x' is at least 1.
Expected<FrameRange> parseFrameRange(std::string_view text);

// The most frames one list may hold: a million frames are over nine hours at 30 frames a
// second, and every one of them is checked before the first is rendered.
inline constexpr int64_t kMaxFramesInList = 1'000'000;

// Ranges rendered one after another, in the order written.
class FrameList {
 public:
  FrameList() : ranges_{FrameRange{}}, ends_{1} {}
  // ranges is not empty.
  explicit FrameList(std::vector<FrameRange> ranges);

  int64_t count() const { return count_; }
  // index from 0 to count() - 1; found among the ranges by bisection, so that a list of many
  // single frames is walked in time proportional to its length.
  int64_t frameAt(int64_t index) const;
  int64_t first() const { return ranges_.front().first; }
  // The latest frame rendered.
  int64_t latest() const { return latest_; }
  const std::vector<FrameRange>& ranges() const { return ranges_; }

 private:
  std::vector<FrameRange> ranges_;
  std::vector<int64_t> ends_;  // the frames of ranges_[0..i] together
  int64_t count_ = 1;
  int64_t latest_ = 0;
};

// Ranges as parseFrameRange reads them, separated by commas; at most kMaxFramesInList frames
// in all (the error names the limit).
Expected<FrameList> parseFrameList(std::string_view text);

}  // namespace tesselon
