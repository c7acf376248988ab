#pragma once
// What the image library can read and write, for --list-formats and --version.
#include <filesystem>
#include <string>

namespace tesselon {

// Movie containers that OpenImageIO's movie reader (ffmpeg's libraries) opens but does not
// claim by their extension: Matroska, WebM, MXF and MPEG transport streams. Files of these
// extensions are opened with that reader by name; their frames are decoded by the ffmpeg
// program as every movie's are.
bool isMovieOfFfmpegOnly(const std::filesystem::path& path);

// One line per format, "openexr     read write   .exr .sxr .mxr", sorted by name; the movie
// line also lists the containers above and says that ffmpeg decodes the frames.
std::string listImageFormats();

// "OpenImageIO 2.4.7, OpenColorIO 2.1.2" as the library reports itself.
std::string imageLibraryVersion();

// The format that reads files of this extension (".psd": "psd") when none writes them; empty
// when some format writes them or none reads them.
std::string readOnlyFormatOf(const std::string& extension);

}  // namespace tesselon
