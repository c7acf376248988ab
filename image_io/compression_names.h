#pragma once
// The compression names each format's writer takes, as OpenImageIO's "compression" attribute
// names them: a writer given one it does not know falls back to its default without a word, so
// unknown names are refused before any work.
#include <string>
#include <string_view>

#include "image_io/expected.h"

namespace tesselon {

// Whether the writer of the format (OpenImageIO's name: "openexr", "tiff", ...) takes the
// compression: one of its names, with ":N" (a whole number) after those that take a level or
// quality, such as "zip:9" or "dwaa:200". The error names the format as displayName and lists
// the names it takes, or says that it takes none.
Status checkCompression(std::string_view format, const std::string& displayName, std::string_view compression);

}  // namespace tesselon
