/*
 * Parses a file name pattern with frame fields into a list of pieces and expands it to the name of
 * a given frame. Each piece is either literal text with width 0 or a field with a width of 1 or
 * more, and expand joins them in order. Errors in the pattern are found while parsing, so
 * expanding has no failure to report.
 */
#include "renderer/command/sequence_pattern.h"

#include <algorithm>

#include "renderer/command/number_parser.h"

namespace tesselon {
namespace {

constexpr int kMaxFieldWidth = 20;  // the digits of any 64-bit frame number

Failure patternFailure(std::string_view text, const std::string& reason) {
  return fail("file name pattern " + quoteForMessage(text) + ": " + reason);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Builds the digits last to first, then reverses them. The width is a minimum that includes the
// sign: -5 at width 4 is collected as "500-" and returned as "-005", while 12345 at width 4 keeps
// its five digits.
std::string padded(int64_t frame, int width) {
  const bool negative = frame < 0;
  // Through unsigned so that the most negative number has a magnitude too.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(frame) : uint64_t(frame);
  std::string digits;
  do {
    digits += char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const int signWidth = negative ? 1 : 0;
  while (int(digits.size()) + signWidth < width) digits += '0';
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace

bool SequencePattern::hasFrameField() const {
  return std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.width > 0; });
}

std::string SequencePattern::expand(int64_t frame) const {
  std::string name;
  for (const Piece& piece : pieces_) name += piece.width > 0 ? padded(frame, piece.width) : piece.literal;
  return name;
}

Expected<SequencePattern> parseSequencePattern(std::string_view text) {
  SequencePattern pattern;
  pattern.text_ = std::string(text);
  std::string literal;
  // Text gathered so far goes in ahead of the field, which keeps the pieces in reading order. The
  // clear gives the moved-from string a known, empty state for the text that follows.
  auto addField = [&](int width) {
    if (!literal.empty()) pattern.pieces_.push_back({std::move(literal), 0});
    literal.clear();
    pattern.pieces_.push_back({std::string(), width});
  };
  const std::string_view unsupported = "unsupported '%' directive (use %d, %04d, ####, %% for a '%' or %# for a '#')";
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      // A run of '#' that reaches the end of the text gives npos, which min turns into the text's
      // length.
      const std::size_t end = std::min(text.find_first_not_of('#', i), text.size());
      const std::size_t width = end - i;
      if (width > std::size_t(kMaxFieldWidth)) {
        return patternFailure(text, "a frame field of more than " + std::to_string(kMaxFieldWidth) + " digits");
      }
      addField(int(width));
      i = end;
    } else if (c == '%') {
      // %%, %# (a '#' that is no frame field: take#1.png is take%#1.png), %d, or %0Nd with N
      // from 1 to 20.
      const std::string_view rest = text.substr(i + 1);
      if (rest.starts_with('%') || rest.starts_with('#')) {
        literal += rest[0];
        i += 2;
      } else if (rest.starts_with('d')) {
        addField(1);
        i += 2;
      } else if (rest.size() >= 3 && rest[0] == '0' && rest[1] >= '1' && rest[1] <= '9') {
        std::size_t digits = 1;
        if (isDigit(rest[2])) digits = 2;
        const int width = digits == 1 ? rest[1] - '0' : (rest[1] - '0') * 10 + (rest[2] - '0');
        // For "%04d" digits is 1 and the 'd' is looked for at rest[2]; for "%012d" digits is 2 and
        // it is at rest[3]. The size test comes first because "%012" ends before that place.
        if (rest.size() < 2 + digits || rest[1 + digits] != 'd') return patternFailure(text, std::string(unsupported));
        if (width > kMaxFieldWidth) {
          return patternFailure(text, "a frame field of more than " + std::to_string(kMaxFieldWidth) + " digits");
        }
        addField(width);
        // Steps over the '%', the '0', the width's digits and the 'd': 4 characters for "%04d".
        i += 2 + digits + 1;
      } else {
        return patternFailure(text, std::string(unsupported));
      }
    } else {
      literal += c;
      ++i;
    }
  }
  // Text after the last field, such as ".png", has no field behind it to store it, so it is added
  // here.
  if (!literal.empty()) pattern.pieces_.push_back({std::move(literal), 0});
  return pattern;
}

}  // namespace tesselon
