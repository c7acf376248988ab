#pragma once
// Numbers and ratios typed on the command line. The whole text must be the value: no spaces,
// no trailing characters; a leading '+' is allowed.
#include <cstdint>
#include <string>
#include <string_view>

#include "host_interface/pf_basic_types.h"
#include "image_io/expected.h"

namespace tesselon {

// A finite decimal number such as "12", "-0.5", "1e3".
Expected<double> parseNumber(std::string_view text);

// A whole number in [min, max].
Expected<int64_t> parseInteger(std::string_view text, int64_t min = INT64_MIN, int64_t max = INT64_MAX);

// Ratios typed as NUM/DEN: render scale ("1/2": half resolution) and pixel aspect ratio
// ("2/1": pixels twice as wide as high). "N/D" or "N" (= N/1), with N and D whole numbers
// from 1 to 2147483647, kept as written, not reduced; or a decimal such as "0.5" or "1.5",
// taken exactly in lowest terms (1/2, 3/2) and refused where no such ratio is exactly it.
Expected<PF_RationalScale> parseRatio(std::string_view text);

// A ratio of at most 1/1: the host renders at full resolution or below.
Expected<PF_RationalScale> parseRenderScale(std::string_view text);

// The text quoted for a message, shortened when long and with control characters escaped.
std::string quoteForMessage(std::string_view text);

}  // namespace tesselon
