#include "image_io/image_formats.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tesselon {
namespace {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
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

}  // namespace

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
    const std::string name = entry.substr(0, colon);
    const bool reads = listed(readers, name), writes = listed(writers, name);
    if (name == "null" || name == "term" || (!reads && !writes)) continue;  // not image files
    std::string extensions;
    for (const std::string& e : split(colon == std::string::npos ? "" : entry.substr(colon + 1), ',')) {
      extensions += " ." + e;
    }
    if (name == kMovieFormat) {
      for (const char* e : kFfmpegOnlyContainers) extensions += std::string(" .") + e;
      extensions += " (movies; the ffmpeg program decodes their frames)";
    }
    char line[64];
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
  const std::vector<std::string> readers = split(OIIO::get_string_attribute("input_format_list"), ',');
  const std::vector<std::string> writers = split(OIIO::get_string_attribute("output_format_list"), ',');
  std::string reader;
  for (const std::string& entry : split(OIIO::get_string_attribute("extension_list"), ';')) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos || !listed(split(entry.substr(colon + 1), ','), wanted)) continue;
    const std::string name = entry.substr(0, colon);
    if (listed(writers, name)) return {};
    if (reader.empty() && listed(readers, name)) reader = name;
  }
  if (reader.empty() && isFfmpegOnlyContainer(wanted) && listed(readers, kMovieFormat)) reader = kMovieFormat;
  return reader;
}

std::string imageLibraryVersion() {
  const int v = OIIO::openimageio_version();  // 20407 for 2.4.7
  std::string version = "OpenImageIO " + std::to_string(v / 10000) + "." + std::to_string(v / 100 % 100) + "." +
                        std::to_string(v % 100);
  const std::string ocio(OIIO::get_string_attribute("opencolorio_version"));
  if (!ocio.empty() && ocio != "0.0.0") version += ", OpenColorIO " + ocio;
  return version;
}

}  // namespace tesselon
