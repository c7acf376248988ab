#include "renderer/command/number_parser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace tesselon {
namespace {

// from_chars takes no '+'; one is skipped when a digit or a point follows it.
std::string_view withoutPlus(std::string_view text) {
  if (text.size() >= 2 && text[0] == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

Failure ratioFailure(std::string_view text, const std::string& reason) {
  return fail("ratio " + quoteForMessage(text) + ": " + reason + " (expected NUM/DEN such as 1/2)");
}

}  // namespace

std::string quoteForMessage(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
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
  if (error == std::errc::invalid_argument || stop != end) {
    return fail(quoteForMessage(text) + " is not a number");
  }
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
  if (error == std::errc::result_out_of_range || value < min || value > max) {
    return fail(quoteForMessage(text) + " is out of range (" + std::to_string(min) + " to " +
                std::to_string(max) + ")");
  }
  return value;
}

Expected<PF_RationalScale> parseRatio(std::string_view text) {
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
  if (uint32_t(ratio.value().num) > ratio.value().den) {
    return fail("render scale " + quoteForMessage(text) + " is above 1/1 (use such as 1/2 for half resolution)");
  }
  return ratio;
}

}  // namespace tesselon
