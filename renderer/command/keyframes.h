#pragma once
// A parameter's value over time: a constant, or keyframes with straight lines
// between them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "image_io/expected.h"

namespace tesselon {

struct Keyframe {
  int64_t frame = 0;
  double value = 0.0;
};

class KeyframeTrack {
 public:
  static KeyframeTrack constant(double value);
  // keys must be non-empty with strictly increasing frames (parseKeyframes ensures it).
  explicit KeyframeTrack(std::vector<Keyframe> keys);

  // Linear between neighbouring keys, the first key's value before it and the last
  // key's after it. frame may fall between whole frames.
  double valueAt(double frame) const;

  bool isConstant() const { return keys_.size() == 1; }
  const std::vector<Keyframe>& keys() const { return keys_; }
  // The smallest and largest key values; every value of the track lies between them.
  double minValue() const;
  double maxValue() const;

 private:
  std::vector<Keyframe> keys_;
};

// Either one number, a constant ("45"), or a comma-separated list of FRAME:VALUE keys
// ("0:0,48:360"), frames whole numbers from 0 written in strictly increasing order
// (a repeated or earlier frame is an error, not silently reordered). Spaces around
// keys and around the colon are allowed.
Expected<KeyframeTrack> parseKeyframes(std::string_view text);

}  // namespace tesselon
