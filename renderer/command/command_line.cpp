#include "renderer/command/command_line.h"

#include <CLI/CLI.hpp>
#include <string_view>

#include "renderer/image_io/image_limits.h"

namespace tesselon {

std::string findPluginArgument(int argc, const char* const* argv) {
  constexpr std::string_view kOption = "--plugin";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == kOption && i + 1 < argc) return argv[i + 1];
    if (arg.size() > kOption.size() && arg.substr(0, kOption.size() + 1) == "--plugin=") {
      return std::string(arg.substr(kOption.size() + 1));
    }
  }
  return {};
}

CommandLineBinding::CommandLineBinding(CLI::App& app, const std::vector<DeclaredParameter>& parameters) {
  CommandLine& c = line_;
  app.add_option("input", c.input, "Input image, or a sequence such as in.####.png (default: the built-in test pattern)");
  app.add_option("-o,--output", c.output,
                 "Output image; a sequence such as out.####.png or out.%04d.png; the format follows the extension");
  app.add_option("--plugin", c.plugin, "Plug-in library (default: the one beside this program)");
  app.add_flag("--about", c.about, "Print the plug-in's About text and stop");
  app.add_flag("--list-params", c.listParams, "List the plug-in's parameters with their ranges and defaults, and stop");

  app.add_option("--render-scale", c.renderScale, "Render scale as N/D, at most 1 (1/2: half resolution)")
      ->capture_default_str();
  app.add_option("--pixel-aspect", c.pixelAspect, "Pixel aspect ratio as N/D (2/1: pixels twice as wide as high)")
      ->capture_default_str();
  app.add_option("--quality", c.quality, "Render quality: high or low")->capture_default_str();
  app.add_option("--depth", c.depth, "Pixel depth of the render and the output: 8, 16 or float (default: the input's)");
  app.add_option("--frames", c.frames, "Frames to render: 7, 1-48 or 1-48x2 (every second frame)");
  app.add_option("--region", c.region, "Smart render only: the rectangle LEFT,TOP,RIGHT,BOTTOM to render, in pixels");
  app.add_option("--threads", c.threads, "Threads for the host's pixel iteration (default: the hardware threads)");
  app.add_option("--max-pixels", c.maxPixels,
                 "Largest input image accepted, in pixels (default " + std::to_string(kDefaultMaxPixels) + ")");
  app.add_flag("--legacy-render", c.legacyRender, "Render with PF_Cmd_RENDER (11) instead of smart render");
  app.add_flag("--progress", c.progress, "Show progress on stderr even when it is not a terminal");

  slots_.reserve(parameters.size());  // the options keep pointers into the slots
  for (const DeclaredParameter& p : parameters) {
    if (p.kind == ParameterKind::Other || p.optionName.empty()) continue;
    ParameterSlot& slot = slots_.emplace_back(ParameterSlot{&p, {}, false});
    const std::string option = "--" + p.optionName;
    if (p.kind == ParameterKind::Checkbox) {
      // A bare --NAME turns it on; --NAME=KEYS animates it, such as --cut-tiles=0:1,24:0.
      CLI::Option* on = app.add_flag(option, slot.text,
                                     "\"" + p.name + "\" on (default " + (p.defaultValue != 0 ? "on" : "off") +
                                         "); =FRAME:0|1,... animates it")
                            ->group("Effect parameters");
      CLI::Option* off = app.add_flag("--no-" + p.optionName, slot.off, "\"" + p.name + "\" off")
                             ->group("Effect parameters");
      on->excludes(off);
      slot.given = on;
    } else {
      slot.given = app.add_option(option, slot.text,
                     "\"" + p.name + "\": " + describeRange(p) + ", default " + formatValue(p.defaultValue) +
                         "; or keyframes FRAME:VALUE,...")
          ->group("Effect parameters");
    }
  }
}

CommandLine CommandLineBinding::collect() const {
  CommandLine c = line_;
  for (const ParameterSlot& slot : slots_) {
    if (slot.off) {
      c.parameters.push_back({slot.parameter, "0"});
    } else if (slot.given != nullptr && slot.given->count() > 0) {
      // A bare flag arrives as "true".
      c.parameters.push_back({slot.parameter, slot.text == "true" ? "1" : slot.text});
    }
  }
  return c;
}

}  // namespace tesselon
