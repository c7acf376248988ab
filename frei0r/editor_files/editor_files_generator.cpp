// Writes Kdenlive's description and Shotcut's panel of the frei0r filter under the folder named
// on the command line (kdenlive/frei0r_tesselon.xml, shotcut/tesselon/meta.qml and ui.qml), from
// the filter's parameter table; the build installs them from there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "frei0r/editor_files/kdenlive_description.h"
#include "frei0r/editor_files/shotcut_panel.h"

namespace {

// Written beside its final name and moved there, so that a failed run leaves no half file.
bool write(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", partial.c_str());
      std::filesystem::remove(partial, error);
      return false;
    }
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  using namespace tesselon::frei0r::editor_files;
  const std::filesystem::path folder = argv[1];
  const bool written = write(folder / "kdenlive" / "frei0r_tesselon.xml", kdenliveDescription()) &&
                       write(folder / "shotcut" / "tesselon" / "meta.qml", shotcutMeta()) &&
                       write(folder / "shotcut" / "tesselon" / "ui.qml", shotcutUi());
  return written ? 0 : 1;
}
