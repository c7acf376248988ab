/*
 * Reads NUM/DEN text into a Ratio, asking parseInteger for 1 to INT32_MAX on each side so that the
 * denominator is not zero and both values fit their 32-bit fields. parseRenderScale adds the upper
 * bound to what parseRatio accepts.
 */
#include "renderer/command/ratio_parser.h"

#include <string>

#include "renderer/command/number_parser.h"

namespace tesselon {
namespace {

Failure ratioFailure(std::string_view text, const std::string& reason) {
  return fail("ratio " + quoteForMessage(text) + ": " + reason + " (expected NUM/DEN such as 1/2)");
}

}  // namespace

Expected<Ratio> parseRatio(std::string_view text) {
  const std::size_t slash = text.find('/');
  // Without a slash, substr up to npos takes the whole text, so "3" becomes 3/1.
  Expected<int64_t> num = parseInteger(text.substr(0, slash), 1, INT32_MAX);
  if (!num) return ratioFailure(text, "numerator " + num.error());
  int64_t den = 1;
  if (slash != std::string_view::npos) {
    Expected<int64_t> parsed = parseInteger(text.substr(slash + 1), 1, INT32_MAX);
    if (!parsed) return ratioFailure(text, "denominator " + parsed.error());
    den = parsed.value();
  }
  return Ratio{int32_t(num.value()), uint32_t(den)};
}

Expected<Ratio> parseRenderScale(std::string_view text) {
  Expected<Ratio> ratio = parseRatio(text);
  if (!ratio) return ratio;
  // Both terms are positive, so comparing them as integers decides exactly whether the ratio
  // exceeds 1.
  if (uint32_t(ratio.value().num) > ratio.value().den) {
    return fail("render scale " + quoteForMessage(text) + " is above 1/1 (use such as 1/2 for half resolution)");
  }
  return ratio;
}

}  // namespace tesselon
