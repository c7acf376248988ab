#pragma once
// The command line of tesselon-render as typed: options are kept as text here and checked
// when the render job is made from them, so that every message can name the option.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "renderer/command/declared_parameters.h"

namespace CLI {
class App;
class Option;
}

namespace tesselon {

struct ParameterText {
  const DeclaredParameter* parameter = nullptr;
  std::string text;  // a number or keyframes; a checkbox's switches give "1" or "0"
};

struct CommandLine {
  std::string input;  // empty: the built-in test pattern
  std::string output;
  std::string plugin;  // empty: the plug-in beside the program
  bool about = false;
  bool listParams = false;
  bool legacyRender = false;
  bool progress = false;
  std::string renderScale = "1";
  std::string pixelAspect = "1";
  std::string quality = "high";
  std::string depth;   // empty: the input's own depth
  std::string frames;  // empty: one frame, 0
  std::string region;  // empty: the whole layer
  std::string threads;  // empty: the machine's hardware threads
  std::string maxPixels;
  std::vector<ParameterText> parameters;  // only those given
};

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
  CommandLine collect() const;

 private:
  struct ParameterSlot {
    const DeclaredParameter* parameter;
    std::string text;
    bool off = false;  // --no-NAME of a checkbox
    const CLI::Option* given = nullptr;
  };
  CommandLine line_;
  std::vector<ParameterSlot> slots_;
};

}  // namespace tesselon
