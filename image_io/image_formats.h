#pragma once
// What the image library can read and write, for --list-formats and --version.
#include <filesystem>
#include <string>
#include <string_view>

namespace tesselon {

// Movie containers that OpenImageIO's movie reader (ffmpeg's libraries) opens but does not
// claim by their extension: Matroska, WebM, MXF and MPEG transport streams. Files of these
// extensions are opened with that reader by name; their frames are decoded by the ffmpeg
// program as every movie's are.
bool isMovieOfFfmpegOnly(const std::filesystem::path& path);

// One line per format, "openexr     read write   .exr .sxr .mxr", sorted by name. Extensions
// that the format's writer does not take follow as "(read only: .dib)", a format not written
// says why, and the movie line also lists the containers above and says that ffmpeg decodes
// the frames.
std::string listImageFormats();

// "OpenImageIO 2.4.7, OpenColorIO 2.1.2" as the library reports itself.
std::string imageLibraryVersion();

// The format that reads files of this extension (".psd": "psd", ".pfm": "pnm", whose writer
// takes the other PNM extensions only) when none writes them, or only a format that cannot
// hold a render (whyNotWritten); empty when a format writes them or none reads them.
std::string readOnlyFormatOf(const std::string& extension);

// Why a format that OpenImageIO writes is not written here, or empty: Zfile holds one channel
// of depth, not a picture.
std::string whyNotWritten(std::string_view format);

}  // namespace tesselon
