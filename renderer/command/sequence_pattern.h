#pragma once
// File names of frame sequences: "out.####.png" (a run of N '#' is the frame number
// padded with zeros to N digits), "out.%04d.png" (printf style, %d unpadded) and
// "%%" for a literal '%', "%#" for a literal '#'. Nothing else after '%' is accepted, and the pattern is
// expanded by the renderer itself, never handed to printf.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image_io/expected.h"

namespace tesselon {

class SequencePattern {
 public:
  // Whether the pattern contains a frame field at all.
  bool hasFrameField() const;
  // The file name for one frame. Every frame field of the pattern is replaced.
  std::string expand(int64_t frame) const;
  const std::string& text() const { return text_; }

 private:
  friend Expected<SequencePattern> parseSequencePattern(std::string_view text);
  struct Piece {
    std::string literal;  // used when width is 0
    int width = 0;        // a frame field padded to this many digits
  };
  std::string text_;
  std::vector<Piece> pieces_;
};

// Any name; one without a frame field expands to itself (with "%%" as '%').
Expected<SequencePattern> parseSequencePattern(std::string_view text);

}  // namespace tesselon
