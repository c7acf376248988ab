/*
 * Checks a compression request against a fixed table of formats and their names. checkCompression
 * finds the format's row, cuts the request at its first colon and looks up the part before it; a
 * part after it must pass isWholeNumber and belong to a name that takes a level. The outcome is
 * success or a single error that quotes the request.
 */
#include "image_io/compression_names.h"

#include <charconv>
#include <vector>

namespace tesselon {
namespace {

struct CompressionName {
  std::string_view name;
  bool takesLevel;  // a level or quality after a colon
};

struct FormatCompressions {
  std::string_view format;
  std::vector<CompressionName> names;
};

// What OpenImageIO 2.4's writers act on (PNG's names are zlib's strategies; its level is
// png:compressionLevel, so a level after "zip" changes nothing but is taken, as OpenImageIO takes it).
const std::vector<FormatCompressions>& knownCompressions() {
  // Names are compared exactly, so "ZIP" matches nothing, and their order here is their order in
  // the error's list.
  static const std::vector<FormatCompressions> kKnown = {
      {"openexr",
       {{"none", false}, {"rle", false}, {"zip", true}, {"zips", true}, {"piz", false}, {"pxr24", false},
        {"b44", false}, {"b44a", false}, {"dwaa", true}, {"dwab", true}}},
      {"tiff", {{"none", false}, {"lzw", false}, {"zip", true}, {"packbits", false}, {"jpeg", true}}},
      {"png", {{"zip", true}, {"default", false}, {"filtered", false}, {"huffman", false}, {"rle", false}, {"fixed", false}}},
      {"targa", {{"none", false}, {"rle", false}}},
      {"iff", {{"none", false}, {"rle", false}}},
      {"jpeg", {{"jpeg", true}}},
      {"heif", {{"heic", true}, {"avif", true}}},
  };
  return kKnown;
}

bool isWholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must use up the text: "9x" stops early, "99999999999" overflows int, and "" and "-1"
  // are refused too.
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

Status checkCompression(std::string_view format, const std::string& displayName, std::string_view compression) {
  const std::string quoted = "\"" + std::string(compression) + "\"";
  for (const FormatCompressions& known : knownCompressions()) {
    if (known.format != format) continue;
    const std::size_t colon = compression.find(':');
    // "dwaa:200" gives "dwaa"; without a colon, npos as the length keeps the whole text.
    const std::string_view name = compression.substr(0, colon);
    for (const CompressionName& c : known.names) {
      if (c.name != name) continue;
      if (colon == std::string_view::npos) return success();
      if (c.takesLevel && isWholeNumber(compression.substr(colon + 1))) return success();
      return fail("--compression " + quoted + ": " + std::string(name) +
                  (c.takesLevel ? " takes a whole number after the colon, such as " + std::string(name) + ":9"
                                : " takes no level after a colon"));
    }
    std::string list;
    for (std::size_t i = 0; i < known.names.size(); ++i) {
      // The last name is joined with "or": targa's two become "none or rle".
      list += (i == 0 ? "" : i + 1 == known.names.size() ? " or " : ", ") + std::string(known.names[i].name);
    }
    return fail("--compression " + quoted + " is not one of " + displayName + "'s (" + list + ")");
  }
  // Reached only when no row has this format, whatever the compression.
  return fail("--compression " + quoted + ": " + displayName + " files have no compression to choose");
}

}  // namespace tesselon
