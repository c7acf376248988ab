/*
 * Flattens multi-line OpenImageIO error texts into one line.
 */
#include "image_io/oiio_messages.h"

#include <OpenImageIO/imageio.h>

namespace tesselon {

std::string oneLine(std::string text) {
  std::string result;
  bool pendingBreak = false;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      // The break is only noted here, so repeated and trailing newlines add nothing: "a\n\nb\n"
      // becomes "a; b".
      pendingBreak = !result.empty();
      continue;
    }
    if (pendingBreak) {
      result += "; ";
      pendingBreak = false;
    }
    result += c;
  }
  while (!result.empty() && (result.back() == ' ' || result.back() == '\t')) result.pop_back();
  return result;
}

std::string takeGlobalOiioError() { return oneLine(OIIO::geterror()); }

}  // namespace tesselon
