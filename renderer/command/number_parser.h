#pragma once
// Numbers typed on the command line. The whole text must be the number: no spaces,
// no trailing characters; a leading '+' is allowed.
#include <cstdint>
#include <string>
#include <string_view>

#include "renderer/image_io/expected.h"

namespace tesselon {

// A finite decimal number such as "12", "-0.5", "1e3".
Expected<double> parseNumber(std::string_view text);

// A whole number in [min, max].
Expected<int64_t> parseInteger(std::string_view text, int64_t min = INT64_MIN, int64_t max = INT64_MAX);

// The text quoted for a message, shortened when long and with control characters escaped.
std::string quoteForMessage(std::string_view text);

}  // namespace tesselon
