/*
 * Reads a parameter's value from text and gives it at a frame time. A lone number becomes a track
 * of one key at frame 0, so constants and keyframes share one lookup. A list is split at commas,
 * and each key's frame is checked against the one before it. The lookup relies on that order and
 * on there being at least one key.
 */
#include "renderer/command/keyframes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "renderer/command/number_parser.h"

namespace tesselon {
namespace {

// Frames stay within the host's 32-bit time values.
constexpr int64_t kMaxFrame = INT32_MAX;

std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Only the first colon splits the key, so 1:2:3 fails on the value 2:3. Spaces are cut here
// because the number parsers accept none.
Expected<Keyframe> parseKey(std::string_view item) {
  const std::size_t colon = item.find(':');
  if (colon == std::string_view::npos) {
    return fail("key " + quoteForMessage(item) + " is not FRAME:VALUE (a plain number stands alone, as a constant)");
  }
  Expected<int64_t> frame = parseInteger(trimSpaces(item.substr(0, colon)), 0, kMaxFrame);
  if (!frame) return fail("key " + quoteForMessage(item) + ": frame " + frame.error());
  Expected<double> value = parseNumber(trimSpaces(item.substr(colon + 1)));
  if (!value) return fail("key " + quoteForMessage(item) + ": value " + value.error());
  return Keyframe{frame.value(), value.value()};
}

}  // namespace

KeyframeTrack KeyframeTrack::constant(double value) { return KeyframeTrack({Keyframe{0, value}}); }

// The asserts vanish in builds with NDEBUG, so a caller other than parseKeyframes has to keep the
// order itself; frames out of order would break the binary search in valueAt.
KeyframeTrack::KeyframeTrack(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  assert(!keys_.empty());
  assert(std::adjacent_find(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) {
           return a.frame >= b.frame;
         }) == keys_.end());
}

double KeyframeTrack::valueAt(double frame) const {
  const Keyframe& first = keys_.front();
  const Keyframe& last = keys_.back();
  // The test is negated because every ordered comparison with NaN is false; a NaN let through
  // would send the search below to the end of the keys.
  if (!(frame > double(first.frame))) return first.value;  // also NaN
  // After this the search is sure to find a key, and a track of one key never gets that far.
  if (frame >= double(last.frame)) return last.value;
  // The first key after frame; it has a predecessor since frame lies past the first key.
  const auto after = std::upper_bound(keys_.begin(), keys_.end(), frame,
                                      [](double f, const Keyframe& key) { return f < double(key.frame); });
  const Keyframe& a = *(after - 1);
  const Keyframe& b = *after;
  // With keys 0:0 and 48:360, frame 12 gives t = 0.25 and the value 90. Strictly increasing frames
  // keep the divisor above zero.
  const double t = (frame - double(a.frame)) / double(b.frame - a.frame);
  return std::lerp(a.value, b.value, t);  // no overflow for values of opposite sign
}

double KeyframeTrack::minValue() const {
  return std::min_element(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.value < b.value; })->value;
}

double KeyframeTrack::maxValue() const {
  return std::max_element(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.value < b.value; })->value;
}

Expected<KeyframeTrack> parseKeyframes(std::string_view text) {
  const std::string_view whole = trimSpaces(text);
  // A comma without a colon, as in 1,2, is treated as a list, so that the error names the key at
  // fault.
  if (whole.find(':') == std::string_view::npos && whole.find(',') == std::string_view::npos) {
    Expected<double> value = parseNumber(whole);
    if (!value) return fail(value.error() + " (expected a number or keyframes such as 0:0,48:360)");
    return KeyframeTrack::constant(value.value());
  }
  std::vector<Keyframe> keys;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = whole.find(',', start);
    const std::string_view item = trimSpaces(whole.substr(start, comma == std::string_view::npos ? whole.npos : comma - start));
    // Catches a trailing or doubled comma: "0:0," leaves an empty last item.
    if (item.empty()) return fail("empty key in keyframes " + quoteForMessage(text));
    Expected<Keyframe> key = parseKey(item);
    if (!key) return fail(key.error());
    if (!keys.empty() && key.value().frame <= keys.back().frame) {
      return fail("keyframe frames must increase: frame " + std::to_string(key.value().frame) + " follows frame " +
                  std::to_string(keys.back().frame));
    }
    keys.push_back(key.value());
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return KeyframeTrack(std::move(keys));
}

}  // namespace tesselon
