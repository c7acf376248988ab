/*
 * Answers which image formats can be read and written, from OpenImageIO's attribute strings and
 * trial lookups of its writers. split and listed take those strings apart, and writerOfExtension
 * asks which writer a made-up file name would get. listImageFormats and readOnlyFormatOf combine
 * this with whyNotWritten, which rules out a format despite its writer, and with a table of
 * containers credited to the ffmpeg reader. Extensions are looked up in lower case without their
 * dot.
 */
#include "image_io/image_formats.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "image_io/oiio_messages.h"

namespace tesselon {
namespace {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  // A trailing separator adds no part, while two in a row give an empty one: "a," gives one part,
  // "a,,b" three and "" none.
  while (!text.empty()) {
    const std::size_t at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// OpenImageIO's name of its movie reader, which reads through ffmpeg's libraries.
constexpr const char* kMovieFormat = "ffmpeg";

// Without the dot, in lower case.
constexpr const char* kFfmpegOnlyContainers[] = {"mkv", "webm", "mxf", "ts", "m2ts", "mts", "mpeg", "ogv"};

std::string lowerExtension(const std::string& extension) {
  // ".MKV" becomes "mkv"; text without a leading dot, or a dot alone, gives the empty string.
  std::string lower = extension.size() > 1 && extension[0] == '.' ? extension.substr(1) : std::string();
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool isFfmpegOnlyContainer(const std::string& lower) {
  for (const char* e : kFfmpegOnlyContainers) {
    if (lower == e) return true;
  }
  return false;
}

// Whether OpenImageIO has a writer for files of the extension (lower case, without the dot):
// some formats read extensions that their writer does not take (BMP's .dib, JPEG 2000's .j2c,
// PNM's .pfm).
std::string writerOfExtension(const std::string& lower) {
  const std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create("x." + lower);
  if (!output) {
    // A missing writer is an expected answer here, so the error from create is taken rather than
    // left for a later call to find.
    takeGlobalOiioError();
    return {};
  }
  return output->format_name();
}

}  // namespace

std::string whyNotWritten(std::string_view format) {
  // The text completes "not written: ..." in the list; an empty result means that nothing here
  // rules out writing.
  if (format == "zfile") return "they hold a single channel of depth, not a picture";
  return {};
}

bool isMovieOfFfmpegOnly(const std::filesystem::path& path) {
  return isFfmpegOnlyContainer(lowerExtension(path.extension().string())) &&
         listed(split(OIIO::get_string_attribute("input_format_list"), ','), kMovieFormat);
}

std::string listImageFormats() {
  const std::vector<std::string> readers = split(OIIO::get_string_attribute("input_format_list"), ',');
  const std::vector<std::string> writers = split(OIIO::get_string_attribute("output_format_list"), ',');
  // "openexr:exr,sxr,mxr;tiff:tif,tiff,..."
  std::vector<std::string> lines;
  for (const std::string& entry : split(OIIO::get_string_attribute("extension_list"), ';')) {
    const std::size_t colon = entry.find(':');
    // An entry without a colon is all name, and its list of extensions is then empty.
    const std::string name = entry.substr(0, colon);
    const bool reads = listed(readers, name), hasWriter = listed(writers, name);
    if (name == "null" || name == "term" || (!reads && !hasWriter)) continue;  // not image files
    const std::string notWritten = hasWriter ? whyNotWritten(name) : std::string();
    const bool writes = hasWriter && notWritten.empty();
    std::string extensions, readOnly;
    for (const std::string& e : split(colon == std::string::npos ? "" : entry.substr(colon + 1), ',')) {
      // The writer must be this very format's: an extension that goes to another format's writer
      // still counts as read only here. With .dib refused, BMP's part reads " .bmp (read only:
      // .dib)".
      if (writes && writerOfExtension(e) != name) {
        readOnly += " ." + e;
      } else {
        extensions += " ." + e;
      }
    }
    if (!readOnly.empty()) extensions += " (read only:" + readOnly + ")";
    if (!notWritten.empty()) extensions += " (not written: " + notWritten + ")";
    if (name == kMovieFormat) {
      for (const char* e : kFfmpegOnlyContainers) extensions += std::string(" .") + e;
      extensions += " (movies; the ffmpeg program decodes their frames)";
    }
    char line[64];
    // For names of up to 10 characters the columns take 23, and extensions brings its own leading
    // space.
    std::snprintf(line, sizeof line, "%-10s %-5s %-6s", name.c_str(), reads ? "read" : "", writes ? "write" : "");
    lines.push_back(line + extensions + "\n");
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& l : lines) text += l;
  return text;
}

std::string readOnlyFormatOf(const std::string& extension) {
  const std::string wanted = lowerExtension(extension);
  if (wanted.empty()) return {};
  // Writers are asked first, so an extension that some format can write gives an empty result even
  // if another format only reads it. A writer ruled out by whyNotWritten is itself the answer.
  if (const std::string writer = writerOfExtension(wanted); !writer.empty()) {
    return whyNotWritten(writer).empty() ? std::string() : writer;
  }
  const std::vector<std::string> readers = split(OIIO::get_string_attribute("input_format_list"), ',');
  std::string reader;
  for (const std::string& entry : split(OIIO::get_string_attribute("extension_list"), ';')) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos || !listed(split(entry.substr(colon + 1), ','), wanted)) continue;
    const std::string name = entry.substr(0, colon);
    if (reader.empty() && listed(readers, name)) reader = name;
  }
  // The table of containers is the last resort: a reader found through OpenImageIO's own list
  // wins.
  if (reader.empty() && isFfmpegOnlyContainer(wanted) && listed(readers, kMovieFormat)) reader = kMovieFormat;
  return reader;
}

std::string imageLibraryVersion() {
  const int v = OIIO::openimageio_version();  // 20407 for 2.4.7
  // Two decimal digits each for minor and patch: 20407 / 10000 = 2, 204 % 100 = 4 and 20407 % 100
  // = 7.
  std::string version = "OpenImageIO " + std::to_string(v / 10000) + "." + std::to_string(v / 100 % 100) + "." +
                        std::to_string(v % 100);
  const std::string ocio(OIIO::get_string_attribute("opencolorio_version"));
  if (!ocio.empty() && ocio != "0.0.0") version += ", OpenColorIO " + ocio;
  return version;
}

}  // namespace tesselon
