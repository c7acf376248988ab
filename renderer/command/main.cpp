// tesselon-render [INPUT] -o OUTPUT [options]
//
// Applies the plug-in to an image, a frame sequence or the built-in test pattern through the
// headless host, driving the plug-in library as the host does. The effect's parameters
// become options of their own, named, ranged and defaulted as the plug-in declares them.
// Exit status 0 on success, 1 when the render failed, 2 for a usage error, 3 when
// --frame-status finds frames missing, 128 + N when signal N (SIGINT, SIGTERM, SIGHUP) stopped it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "renderer/command/command_line.h"
#include "renderer/command/frame_loop.h"
#include "renderer/command/frame_selection.h"
#include "renderer/command/plugin_session.h"
#include "renderer/command/render_job.h"
#include "image_io/image_formats.h"
#include "image_io/sibling_temp_file.h"

namespace tesselon {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// --frame-status: some frames of the list are not done (0 when every one is).
constexpr int kExitFramesMissing = 3;

// A message of several lines (the frames at fault, one per line) has each line marked.
int failure(const std::string& message) {
  std::size_t start = 0;
  do {
    const std::size_t end = message.find('\n', start);
    const std::string line = message.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::fprintf(stderr, "tesselon-render: error: %s\n", line.c_str());
    start = end == std::string::npos ? end : end + 1;
  } while (start != std::string::npos);
  return kExitFailure;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "tesselon-render: error: %s\nRun with --help for more information.\n", message.c_str());
  return kExitUsage;
}

// The plug-in beside this program, where the build puts it, or where the install puts it
// relative to the program: PREFIX/bin/tesselon-render loads PREFIX/lib/tesselon/Tesselon.so.
// The program's own path, not the name it was started by, so that links to it work too.
std::filesystem::path defaultPluginPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::path(".") : self.parent_path();
  const std::filesystem::path beside = folder / TESSELON_PLUGIN_FILE_NAME;
  const std::filesystem::path installed = folder / TESSELON_PLUGIN_FROM_PROGRAM / TESSELON_PLUGIN_FILE_NAME;
  return std::filesystem::exists(beside, ec) || !std::filesystem::exists(installed, ec) ? beside : installed;
}

int run(int argc, char** argv) {
  removeTempFilesOnInterrupt("tesselon-render");
  DoubleDashSplit split = splitAtDoubleDash(argc, argv);
  const std::string pluginArgument = findPluginArgument(int(split.argv.size()), split.argv.data());
  const std::filesystem::path pluginPath =
      pluginArgument.empty() ? defaultPluginPath() : std::filesystem::path(pluginArgument);

  Expected<std::unique_ptr<PluginSession>> session = PluginSession::load(pluginPath);
  Status setUp = session ? session.value()->setUp() : Status(fail(session.error()));
  static const std::vector<DeclaredParameter> kNone;
  const std::vector<DeclaredParameter>& parameters = setUp ? session.value()->parameters() : kNone;

  CLI::App app{"Applies the Tesselon effect to an image, a frame sequence, a movie, raw frames from a pipe or a built-in test pattern.",
               "tesselon-render"};
  app.footer(
      "Effect values are a number, or keyframes FRAME:VALUE,... with straight lines between keys, such as "
      "--rotation 0:0,48:360; a checkbox holds each key's value until the next key (--cut-tiles=0:1,5:0 cuts "
      "frames 0 to 4). Sequences name their frames with #### or %04d (%# is a literal #, %% a literal %); frame F is at F/30 "
      "seconds; a list holds "
      "at most " + std::to_string(kMaxFramesInList) + " frames. An INPUT that starts with - follows --, as in -- -dash.png.\n"
      "Outputs hold alpha (the effect leaves transparent gaps between tiles) and the input's colour space. "
      "Each output is written beside its file and renamed into place; a render killed outright (kill -9) can "
      "leave a hidden .NAME.tesselon-tmp-XXXXXX.EXT file.\n"
      "Exit status: 0 done, 1 the render failed, 2 a usage error, 3 --frame-status found frames missing, 130 and 143 "
      "stopped by Ctrl-C or SIGTERM.");
  std::unique_ptr<CommandLineBinding> binding;
  try {
    binding = std::make_unique<CommandLineBinding>(app, parameters);
  } catch (const CLI::OptionAlreadyAdded& e) {
    return failure(pluginPath.string() + ": a declared parameter takes the name of one of the renderer's options (" +
                   e.what() + ")");
  }
  try {
    app.parse(int(split.argv.size()), split.argv.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Without the plug-in its parameters are unknown options; its fault is the one to report.
    if (!session) return failure(session.error());
    return usageError(describeParseError(app, e));
  }
  Expected<CommandLine> collected = binding->collect(split.input);
  if (!collected) return usageError(collected.error());
  const CommandLine& line = collected.value();
  if (line.version) {
    std::printf("tesselon-render %s (%s)\n", TESSELON_VERSION, imageLibraryVersion().c_str());
    return 0;
  }
  if (line.listFormats) {
    std::fputs(listImageFormats().c_str(), stdout);
    return 0;
  }

  if (!session) return failure(session.error());
  if (line.about) {
    Expected<std::string> text = session.value()->about();
    if (!text) return failure(text.error());
    // The host's About box breaks lines at carriage returns.
    std::string shown = text.value();
    for (char& c : shown) {
      if (c == '\r') c = '\n';
    }
    std::printf("%s\n", shown.c_str());
    return 0;
  }
  if (!setUp) return failure(setUp.error());
  if (line.listParams) {
    std::fputs(listParameters(parameters).c_str(), stdout);
    return 0;
  }

  Expected<RenderJob> job = makeRenderJob(line);
  if (!job) return usageError(job.error());
  if (line.frameStatus) {
    const FrameStatus status = describeFrameStatus(job.value());
    std::fputs(status.text.c_str(), stdout);
    return status.complete ? 0 : kExitFramesMissing;
  }
  std::optional<FrameList> frames = selectFrames(job.value());
  if (!frames) return 0;
  job.value().frames = *frames;
  if (Status done = renderFrames(*session.value(), job.value()); !done) return failure(done.error());
  return 0;
}

}  // namespace
}  // namespace tesselon

int main(int argc, char** argv) {
  try {
    return tesselon::run(argc, argv);
  } catch (const std::bad_alloc&) {
    return tesselon::failure("out of memory");
  } catch (const std::exception& e) {
    return tesselon::failure(e.what());
  }
}
