#pragma once
// The command line of tesselon-render as typed: options are kept as text here and checked
// when the render job is made from them, so that every message can name the option.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "renderer/command/declared_parameters.h"
#include "image_io/expected.h"

namespace CLI {
class App;
class Option;
class ParseError;
}

namespace tesselon {

struct ParameterText {
  const DeclaredParameter* parameter = nullptr;
  std::string text;  // a number or keyframes; a checkbox's switches give "1" or "0"
};

struct CommandLine {
  std::string input;  // empty: the built-in test pattern; "-": raw frames on standard input
  std::string output;  // "-": raw frames on standard output
  std::string raw;     // WIDTHxHEIGHT of the raw frames on standard input
  std::string plugin;  // empty: the plug-in beside the program
  bool about = false;
  bool listParams = false;
  bool listFormats = false;
  bool version = false;
  bool legacyRender = false;
  bool progress = false;
  bool verbose = false;
  bool dryRun = false;
  bool force = false;
  bool noClobber = false;
  bool skipExisting = false;
  bool frameStatus = false;
  bool strict = false;
  std::string renderScale = "1";
  std::string pixelAspect = "1";
  std::string quality = "high";
  std::string depth;   // empty: the input's own depth
  std::string frames;  // empty: one frame, 0
  std::string chunk;   // empty: every frame of the list
  std::string region;  // empty: the whole layer
  std::string threads;  // empty: one per processor the process may use
  std::string maxPixels;
  std::string colorSpace;          // empty: the input's, unconverted
  std::string compression;         // empty: the format's own
  std::string compressionQuality;  // empty: the format's own
  std::vector<ParameterText> parameters;  // only those given
};

// "--" ends the options for the one argument after it, which is then the INPUT whatever it
// looks like ("tesselon-render -- -dash.png -o d.png"); the arguments after that are read as
// before. The command line without the two, and that input.
struct DoubleDashSplit {
  std::vector<char*> argv;  // argv[0] first
  std::optional<std::string> input;
};
DoubleDashSplit splitAtDoubleDash(int argc, char** argv);

// The value of the first --plugin PATH or --plugin=PATH before any "--", or empty. Read
// before the full parse, since the plug-in's parameters become options of their own.
std::string findPluginArgument(int argc, const char* const* argv);

// Declares every option on app, with the declared parameters' options among them. Values
// land in the returned holder once app has parsed; take them with collect afterwards.
class CommandLineBinding {
 public:
  // app keeps references into the binding, which therefore stays where it is made.
  CommandLineBinding(CLI::App& app, const std::vector<DeclaredParameter>& parameters);
  CommandLineBinding(const CommandLineBinding&) = delete;
  CommandLineBinding& operator=(const CommandLineBinding&) = delete;
  // The line as parsed, with the input that followed "--" if any; a switch given a value
  // (--no-cut-tiles=0) or a second input is a usage error.
  Expected<CommandLine> collect(const std::optional<std::string>& inputAfterDoubleDash = std::nullopt) const;

 private:
  struct ParameterSlot {
    const DeclaredParameter* parameter;
    std::string text;
    std::string off;  // --no-NAME of a checkbox: "true" when given bare
    const CLI::Option* given = nullptr;
    const CLI::Option* offGiven = nullptr;
  };
  CommandLine line_;
  std::vector<ParameterSlot> slots_;
};

// The option parser's complaint in the renderer's words, such as "unknown option --rotatoin
// (did you mean --rotation?)", naming the closest option of app where one is near.
std::string describeParseError(const CLI::App& app, const CLI::ParseError& error);

// The option of app whose name is nearest to the misspelt one, such as "--rotation" for
// "--rotatoin"; empty when none is near enough to be meant.
std::string nearestOption(const CLI::App& app, const std::string& typed);

}  // namespace tesselon
