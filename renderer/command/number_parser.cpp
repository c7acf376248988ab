/*
 * Parses numbers and ratios strictly and answers a refusal with a message that quotes the input.
 * Numbers go through from_chars, which ignores the locale, and must use up the whole text. A ratio
 * goes one of two ways: a plain decimal becomes a reduced fraction by integer arithmetic, and
 * other text is read as one or two whole numbers. The render scale adds an upper bound to that
 * result.
 */
#include "renderer/command/number_parser.h"

#include <charconv>
#include <cmath>
#include <numeric>
#include <string>
#include <cstdio>
#include <system_error>

namespace tesselon {
namespace {

// from_chars takes no '+'; one is skipped when a digit or a point follows it.
std::string_view withoutPlus(std::string_view text) {
  // Before a second sign the plus stays, so that +-5 is refused by from_chars and not read as -5.
  if (text.size() >= 2 && text[0] == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

Failure ratioFailure(std::string_view text, const std::string& reason) {
  return fail("ratio " + quoteForMessage(text) + ": " + reason + " (expected NUM/DEN such as 1/2)");
}

}  // namespace

// Stops after 60 bytes of input, though escapes can make the result longer. A newline becomes the
// text \x0A, so it cannot split the message into two lines.
std::string quoteForMessage(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(c));
      quoted += escaped;
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += char(c);
    } else {
      quoted += char(c);
    }
  }
  if (text.size() > kShown) quoted += "...";
  quoted += '"';
  return quoted;
}

Expected<double> parseNumber(std::string_view text) {
  const std::string_view digits = withoutPlus(text);
  if (digits.empty()) return fail("\"\" is not a number");
  double value = 0.0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, std::chars_format::general);
  // from_chars stops at the first character it cannot use, so 12px leaves stop short of the end.
  // Testing this first leaves 1e999, which is well formed, to the range message below.
  if (error == std::errc::invalid_argument || stop != end) {
    return fail(quoteForMessage(text) + " is not a number");
  }
  // from_chars also reads inf and nan, which are refused here.
  if (error == std::errc::result_out_of_range || !std::isfinite(value)) {
    return fail(quoteForMessage(text) + " is not a finite number in range");
  }
  return value;
}

Expected<int64_t> parseInteger(std::string_view text, int64_t min, int64_t max) {
  const std::string_view digits = withoutPlus(text);
  if (digits.empty()) return fail("\"\" is not a whole number");
  int64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error == std::errc::invalid_argument || stop != end) {
    return fail(quoteForMessage(text) + " is not a whole number");
  }
  // On overflow value is still 0, which may lie within the bounds, so the error code has to be
  // tested too.
  if (error == std::errc::result_out_of_range || value < min || value > max) {
    return fail(quoteForMessage(text) + " is out of range (" + std::to_string(min) + " to " +
                std::to_string(max) + ")");
  }
  return value;
}

namespace {

// Digits with one point in them, such as "0.5", ".25" or "2.".
bool isDecimal(std::string_view text) {
  // A minus, an exponent or a slash gives false, and parseRatio then tries the text as whole
  // numbers. The size test turns away a lone point.
  const std::string_view digits = withoutPlus(text);
  const std::size_t point = digits.find('.');
  return point != std::string_view::npos && digits.find_first_not_of("0123456789.") == std::string_view::npos &&
         digits.find('.', point + 1) == std::string_view::npos && digits.size() > 1;
}

// "0.5" as 1/2, "1.25" as 5/4: a decimal (isDecimal) is the ratio of its digits to a power of
// ten, in lowest terms.
Expected<PF_RationalScale> decimalRatio(std::string_view text) {
  const std::string_view digits = withoutPlus(text);
  const std::size_t point = digits.find('.');
  std::string whole(digits.substr(0, point));
  std::string fraction(digits.substr(point + 1));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // For 0.050 the fraction is cut to 05 and the joined digits are 005, read as 5 over 100 and
  // reduced to 1/20.
  const std::string all = whole + fraction;
  const std::size_t significant = all.find_first_not_of('0');
  if (significant == std::string::npos) return ratioFailure(text, "the ratio is 0");
  auto inexact = [&] {
    return ratioFailure(text, "no ratio of whole numbers up to 2147483647 is exactly " + std::string(digits) +
                                  " (write it as NUM/DEN)");
  };
  // Up to 18 digits fit in 64 bits; more can only reduce to a ratio in range in cases too rare to try.
  if (all.size() - significant > 18 || fraction.size() > 18) return inexact();
  uint64_t num = std::stoull(all.substr(significant));
  uint64_t den = 1;
  for (std::size_t i = 0; i < fraction.size(); ++i) den *= 10;
  const uint64_t common = std::gcd(num, den);
  num /= common, den /= common;
  // 0.3333333333 is 3333333333 over 10000000000 with no common factor, so it is refused and not
  // rounded to 1/3.
  if (num > uint64_t(INT32_MAX) || den > uint64_t(INT32_MAX)) return inexact();
  return PF_RationalScale{int32_t(num), uint32_t(den)};
}

}  // namespace

Expected<PF_RationalScale> parseRatio(std::string_view text) {
  if (isDecimal(text)) return decimalRatio(text);
  // Without a slash, substr takes the whole text and the denominator stays 1. The lower bound of 1
  // rules out zero and negative parts.
  const std::size_t slash = text.find('/');
  Expected<int64_t> num = parseInteger(text.substr(0, slash), 1, INT32_MAX);
  if (!num) return ratioFailure(text, "numerator " + num.error());
  int64_t den = 1;
  if (slash != std::string_view::npos) {
    Expected<int64_t> parsed = parseInteger(text.substr(slash + 1), 1, INT32_MAX);
    if (!parsed) return ratioFailure(text, "denominator " + parsed.error());
    den = parsed.value();
  }
  return PF_RationalScale{int32_t(num.value()), uint32_t(den)};
}

Expected<PF_RationalScale> parseRenderScale(std::string_view text) {
  Expected<PF_RationalScale> ratio = parseRatio(text);
  if (!ratio) return ratio;
  // Comparing the two parts avoids a division and its rounding; num is at least 1 here, so the
  // cast keeps its value.
  if (uint32_t(ratio.value().num) > ratio.value().den) {
    return fail("render scale " + quoteForMessage(text) + " is above 1/1 (use such as 1/2 for half resolution)");
  }
  return ratio;
}

}  // namespace tesselon
