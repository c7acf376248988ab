// tesselon-contact-sheet -o SHEET IMAGE LABEL [IMAGE LABEL ...]
//
// Lays several images out in one picture, each shrunk into a cell over a checkerboard with
// its label beneath, for looking at renders side by side. Exit status 0 on success, 1 when a
// file could not be read or written, 2 for a usage error.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/contact_sheet/contact_sheet.h"
#include "image_io/image_reader.h"
#include "image_io/image_writer.h"
#include "image_io/output_target.h"
#include "image_io/quiet_stderr.h"
#include "image_io/sibling_temp_file.h"

namespace tesselon {
namespace {

int failure(const std::string& message) {
  std::fprintf(stderr, "tesselon-contact-sheet: error: %s\n", message.c_str());
  return 1;
}

int run(int argc, char** argv) {
  // Stopped, or past the file-size limit, the sheet leaves no temporary file and the old one whole.
  removeTempFilesOnInterrupt("tesselon-contact-sheet");
  CLI::App app{"Lays images out side by side in one labelled picture.", "tesselon-contact-sheet"};
  std::string output;
  std::vector<std::string> pairs;
  int columns = 0;
  ContactSheetLayout layout;
  app.add_option("-o,--output", output, "The sheet; the format follows the extension")->required();
  app.add_option("--columns", columns, "Cells per row (default: as near to a square as the count allows)")
      ->check(CLI::Range(0, 64));
  app.add_option("--cell-width", layout.cellWidth, "Width of each cell in pixels")->capture_default_str();
  app.add_option("--cell-height", layout.cellHeight, "Height of each cell in pixels")->capture_default_str();
  app.add_option("items", pairs, "IMAGE LABEL pairs")->required();
  app.set_version_flag("--version", "tesselon-contact-sheet " TESSELON_VERSION, "Print the version and stop");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "tesselon-contact-sheet: error: %s\nRun with --help for more information.\n", e.what());
    return 2;
  }
  if (pairs.size() % 2 != 0) {
    std::fprintf(stderr, "tesselon-contact-sheet: error: %s: an image without a label\n", pairs.back().c_str());
    return 2;
  }

  // The sheet would replace a picture it is made of (through links and other names too).
  if (const std::optional<FileIdentity> sheet = identityOf(output)) {
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
      if (identityOf(pairs[i]) == sheet) {
        return failure(output + ": is also an input of the sheet (write the sheet to another file)");
      }
    }
  }

  std::vector<Image> images;
  images.reserve(pairs.size() / 2);  // the items point into it
  std::vector<ContactSheetItem> items;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    Expected<Image> image = [&] {
      const QuietStderr quiet;
      return readImage(pairs[i]);
    }();
    if (!image) return failure(image.error());
    images.push_back(std::move(image).value());
    items.push_back({&images.back(), pairs[i + 1]});
  }
  layout.columns = columns;
  Expected<Image> sheet = buildContactSheet(items, layout);
  if (!sheet) return failure(output + ": " + sheet.error());
  if (Status written = writeImage(sheet.value(), output); !written) return failure(written.error());
  return 0;
}

}  // namespace
}  // namespace tesselon

int main(int argc, char** argv) {
  try {
    return tesselon::run(argc, argv);
  } catch (const std::exception& e) {
    return tesselon::failure(e.what());
  }
}
