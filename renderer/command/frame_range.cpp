#include "renderer/command/frame_range.h"

#include <string>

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
  if (const std::size_t x = frames.find('x'); x != std::string_view::npos) {
    Expected<int64_t> parsed = parseInteger(frames.substr(x + 1), 1, kMaxFrame);
    if (!parsed) return rangeFailure(text, "step " + parsed.error());
    step = parsed.value();
    frames = frames.substr(0, x);
  }
  // A '-' after the first character separates; a leading one would be a negative frame.
  const std::size_t dash = frames.find('-', 1);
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
  return FrameRange{first.value(), last, step};
}

}  // namespace tesselon
