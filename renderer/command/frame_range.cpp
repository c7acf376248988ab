/*
 * Reads frame ranges and comma-separated lists of them, and maps a position in a list to its frame
 * number. parseFrameList passes each piece to parseFrameRange, then refuses a list that is too
 * long or names a frame twice, so the lists it returns hold distinct frames. FrameList stores
 * running totals of its ranges' counts when built, and frameAt searches those totals.
 */
#include "renderer/command/frame_range.h"

#include <algorithm>
#include <string>
#include <vector>

#include "renderer/command/number_parser.h"

namespace tesselon {
namespace {

constexpr int64_t kMaxFrame = INT32_MAX;

Failure rangeFailure(std::string_view text, const std::string& reason) {
  return fail("frame range " + quoteForMessage(text) + ": " + reason + " (expected such as 7, 1-48 or 1-48x2)");
}

}  // namespace

Expected<FrameRange> parseFrameRange(std::string_view text) {
  std::string_view frames = text;
  int64_t step = 1;
  // The step is cut off first, so that the dash search sees only the frames: 1-48x2 leaves step 2
  // and "1-48".
  if (const std::size_t x = frames.find('x'); x != std::string_view::npos) {
    Expected<int64_t> parsed = parseInteger(frames.substr(x + 1), 1, kMaxFrame);
    if (!parsed) return rangeFailure(text, "step " + parsed.error());
    step = parsed.value();
    frames = frames.substr(0, x);
  }
  // A '-' after the first character separates; a leading one would be a negative frame.
  const std::size_t dash = frames.find('-', 1);
  // Without a dash the length is npos, which takes the whole text as the single frame.
  const std::string_view firstText = frames.substr(0, dash);
  Expected<int64_t> first = parseInteger(firstText, 0, kMaxFrame);
  if (!first) return rangeFailure(text, "first frame " + first.error());
  int64_t last = first.value();
  if (dash != std::string_view::npos) {
    Expected<int64_t> parsed = parseInteger(frames.substr(dash + 1), 0, kMaxFrame);
    if (!parsed) return rangeFailure(text, "last frame " + parsed.error());
    last = parsed.value();
    if (last < first.value()) return rangeFailure(text, "the last frame comes before the first");
  } else if (step != 1) {
    return rangeFailure(text, "a step needs a range");
  }
  // The last frame is kept as written even when the step misses it: 1-48x2 counts 47 / 2 + 1 = 24
  // frames and ends at 47.
  return FrameRange{first.value(), last, step};
}

FrameList::FrameList(std::vector<FrameRange> ranges) : ranges_(std::move(ranges)), count_(0), latest_(0) {
  ends_.reserve(ranges_.size());
  for (const FrameRange& range : ranges_) {
    count_ += range.count();
    ends_.push_back(count_);
    // Taken from the last frame actually reached, not from range.last, which the step may skip
    // over.
    latest_ = std::max(latest_, range.frameAt(range.count() - 1));
  }
}

int64_t FrameList::frameAt(int64_t index) const {
  // Finds the first running total greater than index. For 1-10,20,30-40x2 the totals are 10, 11
  // and 17: index 10 lands on the second range, whose start is 10, and gives frame 20.
  const auto end = std::upper_bound(ends_.begin(), ends_.end(), index);
  // An index past the end gives the last range's final frame, so ranges_ is not read out of
  // bounds.
  if (end == ends_.end()) return ranges_.back().frameAt(ranges_.back().count() - 1);
  const std::size_t i = std::size_t(end - ends_.begin());
  const int64_t start = i == 0 ? 0 : ends_[i - 1];
  return ranges_[i].frameAt(index - start);
}

Expected<FrameList> parseFrameList(std::string_view text) {
  std::vector<FrameRange> ranges;
  std::string_view rest = text;
  int64_t count = 0;
  // The body runs at least once and either adds a range or returns, so the FrameList built at the
  // end has the range it requires.
  while (true) {
    const std::size_t comma = rest.find(',');
    Expected<FrameRange> range = parseFrameRange(rest.substr(0, comma));
    if (!range) return Failure{range.error()};
    count += range.value().count();  // no overflow: a command line holds far fewer than 2^32 ranges
    ranges.push_back(range.value());
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // Checked before the frames are expanded below, which bounds that vector to kMaxFramesInList
  // entries.
  if (count > kMaxFramesInList) {
    return fail("frame list " + quoteForMessage(text) + " holds " + std::to_string(count) + " frames, more than the " +
                std::to_string(kMaxFramesInList) + " that one run renders (split it over several runs)");
  }
  // A frame listed twice would be rendered and written twice, and under --chunk could fall to
  // two tasks writing the same file; it is almost always a slip in the list.
  if (ranges.size() > 1) {
    std::vector<int64_t> frames;
    frames.reserve(std::size_t(count));
    for (const FrameRange& range : ranges) {
      for (int64_t i = 0; i < range.count(); ++i) frames.push_back(range.frameAt(i));
    }
    // Sorting brings equal frames together, so 1-10,5 shows up as two adjacent fives. A single
    // range skips this, since its step of at least 1 cannot repeat a frame.
    std::sort(frames.begin(), frames.end());
    const auto repeated = std::adjacent_find(frames.begin(), frames.end());
    if (repeated != frames.end()) {
      return fail("frame list " + quoteForMessage(text) + ": frame " + std::to_string(*repeated) +
                  " is listed more than once (each frame is rendered once; list it once)");
    }
  }
  return FrameList(std::move(ranges));
}

}  // namespace tesselon
