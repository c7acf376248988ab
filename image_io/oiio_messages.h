#pragma once
// OpenImageIO's error texts, made fit for a one-line message.
#include <string>

namespace tesselon {

// Joins the lines of an OpenImageIO error text with "; " and trims it.
std::string oneLine(std::string text);

// Takes (and so clears) OpenImageIO's global error text, as one line.
std::string takeGlobalOiioError();

}  // namespace tesselon
