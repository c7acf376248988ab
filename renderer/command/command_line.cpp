/*
 * Declares the renderer's options on a CLI11 app, gathers what was typed as plain text and rewords
 * the parser's errors. The plug-in path has to be found first, because the parameters that plug-in
 * declares are needed to build the binding. The binding ties each option to a string or bool it
 * owns, so parsing writes straight into it; collect then merges the fixed options, the parameter
 * slots and the input set aside at "--" into one CommandLine. When parsing fails instead,
 * describeParseError words the complaint, with an edit-distance search over the app's long names
 * for its suggestion.
 */
#include "renderer/command/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

#include "engine/effect_parameters.h"
#include "image_io/image_limits.h"

namespace tesselon {
namespace {

// What Tesselon's own parameters mean, from the effect's table; any other plug-in's parameters
// are shown with their names and ranges only.
std::string meaningOf(const DeclaredParameter& p) {
  // Both results end in a separator because the caller appends the range or default: "; " after
  // help text, ": " after a bare quoted name.
  for (const EffectParameter& entry : kEffectParameters) {
    if (p.name == entry.name) return std::string(entry.help) + "; ";
  }
  return "\"" + p.name + "\": ";
}

// Edits (insert, delete, change, swap two neighbours) that turn a into b.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the fewest edits from the first i characters of a to the first j of b. The extra
  // row and column stand for empty prefixes, so either string may be empty.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // The candidates are deleting a's character, inserting b's, and keeping or changing the
      // pair.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of neighbours costs one edit instead of two changes, so "--rotatoin" is 1 away from
      // "--rotation". Both indices must exceed 1 because the step reads two rows and two columns
      // back.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "--rotation" from "--rotation=30"; the name as typed otherwise.
std::string optionNameIn(const std::string& argument) {
  // Without a '=' find gives npos, and substr then keeps the whole argument.
  return argument.substr(0, argument.find('='));
}

// The name an option error concerns: CLI11 starts its messages with it ("--rotation: ...").
std::string subjectOf(const std::string& message) {
  const std::size_t colon = message.find(':');
  const std::size_t space = message.find(' ');
  // With no space in the message, space is npos, the largest value, so the comparison still holds.
  // A space before the first colon means the message does not start with a name, and the subject
  // is empty.
  return colon != std::string::npos && colon < space ? message.substr(0, colon) : std::string();
}

std::string suggestion(const CLI::App& app, const std::string& typed) {
  const std::string nearest = nearestOption(app, typed);
  return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

}  // namespace

DoubleDashSplit splitAtDoubleDash(int argc, char** argv) {
  DoubleDashSplit split;
  for (int i = 0; i < argc; ++i) {
    // Only the first "--" is special; once an input is set, a later one is passed on to the parser
    // like any other argument.
    if (i > 0 && !split.input && std::string_view(argv[i]) == "--") {
      // Advancing i consumes the input too: "prog -- -dash.png -o d.png" leaves "prog -o d.png"
      // and the input "-dash.png". A trailing "--" is dropped and the input stays unset.
      if (i + 1 < argc) split.input = argv[++i];
      continue;
    }
    // Only the pointer is copied, so the caller's argv must outlive the split.
    split.argv.push_back(argv[i]);
  }
  return split;
}

std::string findPluginArgument(int argc, const char* const* argv) {
  constexpr std::string_view kOption = "--plugin";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    // A --plugin at the very end has no value and matches neither form, so the result is empty and
    // the full parse is left to complain.
    if (arg == kOption && i + 1 < argc) return argv[i + 1];
    // Comparing with the '=' included keeps a longer option that merely begins with --plugin from
    // matching. A bare "--plugin=" gives an empty path, the same as no option.
    if (arg.size() > kOption.size() && arg.substr(0, kOption.size() + 1) == "--plugin=") {
      return std::string(arg.substr(kOption.size() + 1));
    }
  }
  return {};
}

CommandLineBinding::CommandLineBinding(CLI::App& app, const std::vector<DeclaredParameter>& parameters) {
  // Options are bound to members of line_, so one that is not typed keeps its initialiser; the
  // meanings CommandLine gives to empty texts rest on that.
  CommandLine& c = line_;
  app.add_option("INPUT", c.input,
                 "Image to render, a sequence such as in.####.png, a movie (frame 0 is its first), or - for raw "
                 "frames on standard input (default: a built-in test pattern)")
      ->type_name("FILE");
  app.add_option("-o,--output", c.output,
                 "Image to write, or a sequence such as out.####.png or out.%04d.png; the extension "
                 "chooses the format; - writes raw frames to standard output")
      ->type_name("FILE");
  app.add_flag("-n,--dry-run", c.dryRun, "Check the inputs, outputs and options, say what would be rendered, write nothing");
  app.add_flag("-v,--verbose", c.verbose, "Say what was read, the depth used, the plan, and the time of each step of every frame");
  app.add_flag("--progress", c.progress, "Show a progress line on stderr even when it is not a terminal");
  app.add_flag("--version", c.version, "Print the version and stop");
  app.add_flag("--about", c.about, "Print the plug-in's About text and stop");
  app.add_flag("--list-params", c.listParams, "List the effect's parameters with their ranges and defaults, and stop");
  app.add_flag("--list-formats", c.listFormats, "List the image formats that can be read and written, and stop");
  app.add_option("--plugin", c.plugin, "Plug-in library to use (default: the one beside this program)")->type_name("FILE");

  const std::string kFiles = "Output files";
  app.add_option("--depth", c.depth,
                 "Bits per channel of the render and the output: 8, 16 or float (default: the input's)")
      ->type_name("8|16|float")
      ->group(kFiles);
  app.add_flag("--force", c.force, "Replace outputs that are read-only")->group(kFiles);
  app.add_flag("--no-clobber", c.noClobber, "Replace no existing output; stop before rendering if one exists")
      ->group(kFiles);
  app.add_flag("--skip-existing", c.skipExisting,
               "Render only the frames whose output is missing, removing the renderer's own left-over temporary "
               "files for them; outputs that exist are kept as they are")
      ->group(kFiles);
  app.add_flag("--frame-status", c.frameStatus,
               "Print how many of the frames' outputs exist, are missing or are left as temporary files, and the "
               "missing frames as a --frames list, and stop")
      ->group(kFiles);
  app.add_flag("--strict", c.strict,
               "Stop instead of warning when the output format cannot hold the render's depth, alpha or colour space")
      ->group(kFiles);
  app.add_option("--colorspace", c.colorSpace,
                 "Convert the output to this colour space, such as linear or sRGB (default: the input's, "
                 "unconverted)")
      ->type_name("NAME")
      ->group(kFiles);
  app.add_option("--raw", c.raw,
                 "Size of the raw frames of - as the input; frames on standard input and output are laid out as "
                 "ffmpeg's -f rawvideo -pix_fmt rgba, rgba64le or gbrapf32le for --depth 8, 16 or float")
      ->type_name("WxH")
      ->group(kFiles);
  app.add_option("--compression", c.compression,
                 "Compression of the output file as the format names it, such as zip, piz or none (OpenEXR, "
                 "TIFF, PNG, Targa, IFF, JPEG, HEIF); a name the format does not take is refused")
      ->type_name("NAME")
      ->group(kFiles);
  app.add_option("--compression-quality", c.compressionQuality,
                 "Quality of lossy compression from 1 to 100 (JPEG, WebP)")
      ->type_name("1-100")
      ->group(kFiles);

  const std::string kRender = "Render settings";
  app.add_option("--frames", c.frames,
                 "Frames to render: 7, 1-48, 1-48x2 (every second frame) or a list such as 1-10,20,30-40x2")
      ->type_name("LIST")
      ->group(kRender);
  app.add_option("--chunk", c.chunk,
                 "Render only part K of N equal parts of the frames (3/8: the third of eight), or with slurm the "
                 "part of this Slurm array task")
      ->type_name("K/N|slurm")
      ->group(kRender);
  // capture_default_str copies the member's present value into the help, so the default shown
  // comes from CommandLine's initialiser and has to be set before this call.
  app.add_option("--render-scale", c.renderScale, "Render at a fraction of the full size, at most 1 (1/2 or 0.5: half size)")
      ->type_name("N/D")
      ->capture_default_str()
      ->group(kRender);
  app.add_option("--pixel-aspect", c.pixelAspect, "Pixel aspect ratio as N/D or an exact decimal (2/1 or 2: pixels twice as wide as high)")
      ->type_name("N/D")
      ->capture_default_str()
      ->group(kRender);
  app.add_option("--quality", c.quality, "Render quality: high (smooth sampling) or low (faster)")
      ->type_name("high|low")
      ->capture_default_str()
      ->group(kRender);
  app.add_option("--region", c.region, "Render only this rectangle, LEFT,TOP,RIGHT,BOTTOM in pixels")
      ->type_name("L,T,R,B")
      ->group(kRender);
  app.add_option("--threads", c.threads, "Threads that render the pixels (default: one per processor this process may use)")
      ->type_name("N")
      ->group(kRender);
  app.add_option("--max-pixels", c.maxPixels,
                 "Largest input image accepted, in pixels (default " + std::to_string(kDefaultMaxPixels) + ")")
      ->type_name("N")
      ->group(kRender);
  app.add_flag("--legacy-render", c.legacyRender,
               "Render each frame whole with the older render call, for plug-ins without smart render")
      ->group(kRender);

  // Each parameter adds one slot at most, so this capacity is never exceeded; a reallocation would
  // move the strings the parser writes to.
  slots_.reserve(parameters.size());  // the options keep pointers into the slots
  for (const DeclaredParameter& p : parameters) {
    // A parameter skipped here gets no slot, so it cannot be set from the command line and collect
    // never reports it.
    if (p.kind == ParameterKind::Other || p.optionName.empty()) continue;
    // The slot keeps the address of p, so the parameter vector must outlive both the binding and
    // the CommandLine that collect returns.
    ParameterSlot& slot = slots_.emplace_back(ParameterSlot{&p, {}, {}});
    const std::string option = "--" + p.optionName;
    if (p.kind == ParameterKind::Checkbox) {
      // A bare --NAME turns it on; --NAME=KEYS animates it, such as --cut-tiles=0:1,24:0.
      CLI::Option* on = app.add_flag(option, slot.text,
                                     meaningOf(p) + "on (default " + (p.defaultValue != 0 ? "on" : "off") +
                                         "); =FRAME:0|1,... animates it")
                            ->group("Effect parameters");
      // The off switch has a text of its own, so that collect can see both switches given at once
      // and a value attached to this one.
      CLI::Option* off = app.add_flag("--no-" + p.optionName, slot.off, "Turns \"" + p.name + "\" off")
                             ->group("Effect parameters");
      slot.given = on;
      slot.offGiven = off;
    } else {
      slot.given = app.add_option(option, slot.text,
                     meaningOf(p) + describeRange(p) + ", default " + formatValue(p.defaultValue) +
                         "; or keyframes FRAME:VALUE,...")
          ->type_name("VALUE")
          ->group("Effect parameters");
    }
  }
}

Expected<CommandLine> CommandLineBinding::collect(const std::optional<std::string>& inputAfterDoubleDash) const {
  // Working on a copy leaves the parsed line untouched, so a second call starts from the same
  // state.
  CommandLine c = line_;
  if (inputAfterDoubleDash) {
    if (!c.input.empty()) {
      return fail("two inputs, " + c.input + " and " + *inputAfterDoubleDash + " after -- (one INPUT at most)");
    }
    c.input = *inputAfterDoubleDash;
  }
  // Slots are walked in declaration order, so the parameters come out in the plug-in's order
  // however they were typed.
  for (const ParameterSlot& slot : slots_) {
    const bool on = slot.given != nullptr && slot.given->count() > 0;
    if (slot.offGiven != nullptr && slot.offGiven->count() > 0) {
      if (on) return fail("--" + slot.parameter->optionName + " and " + slot.offGiven->get_name() + " contradict each other");
      // A bare switch arrives as "true", so other text means a value was attached. Accepting
      // --no-cut-tiles=0 would turn the tiles off although the double negative asks for on.
      if (slot.off != "true") {
        return fail(slot.offGiven->get_name() + " takes no value (--" + slot.parameter->optionName +
                    "=0 or " + slot.offGiven->get_name() + " turns it off)");
      }
      c.parameters.push_back({slot.parameter, "0"});
    } else if (on) {
      // A bare flag arrives as "true".
      c.parameters.push_back({slot.parameter, slot.text == "true" ? "1" : slot.text});
    }
  }
  return c;
}

std::string nearestOption(const CLI::App& app, const std::string& typed) {
  const std::string name = optionNameIn(typed);
  std::string best;
  std::size_t bestDistance = 0;
  for (const CLI::Option* option : app.get_options()) {
    // Only long names are compared, so the positional INPUT and the short forms are never
    // suggested.
    for (const std::string& longName : option->get_lnames()) {
      const std::string candidate = "--" + longName;
      const std::size_t distance = editDistance(name, candidate);
      // The first candidate is taken whatever its distance; after that the strict comparison keeps
      // the earlier of two equally near names.
      if (best.empty() || distance < bestDistance) best = candidate, bestDistance = distance;
    }
  }
  // Near enough to be a slip: a third of the name's letters at most.
  const std::size_t allowed = std::max<std::size_t>(1, (name.size() - std::min<std::size_t>(name.size(), 2)) / 3);
  // "--rotatoin" has ten characters; less the two dashes that allows 8 / 3 = 2 edits, and its one
  // swap passes. Names of up to five letters are allowed a single edit.
  return bestDistance <= allowed ? best : std::string();
}

std::string describeParseError(const CLI::App& app, const CLI::ParseError& error) {
  const std::string message = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // Unknown options are reported ahead of stray words, since a misspelt option also leaves its
    // value behind as a stray word, and naming that would hide the real mistake.
    for (const std::string& extra : app.remaining()) {
      // The length test lets a lone "-" through as a plain argument, since it stands for raw
      // frames.
      if (extra.size() > 1 && extra[0] == '-') {
        return "unknown option " + optionNameIn(extra) + suggestion(app, extra);
      }
    }
    const std::vector<std::string> extras = app.remaining();
    return "unexpected argument " + (extras.empty() ? message : extras.front()) +
           " (one INPUT at most; options start with -)";
  }
  const std::string subject = subjectOf(message);
  // The kinds of mismatch are told apart by the parser's own wording, where case matters; a
  // message that fits neither test falls through to the last return.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    if (message.find("At Most") != std::string::npos) return subject + " is given more than once";
    if (message.find("missing") != std::string::npos || message.find("At least") != std::string::npos) {
      return subject + " needs a value";
    }
    return subject + " takes no value";
  }
  // The valued options declared above are bound to strings, which accept any text, so among them
  // only the bool flags can fail to convert. Without a subject the sentence would name no option,
  // and the parser's message is used instead.
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr && !subject.empty()) {
    return subject + " takes no value";
  }
  return message;
}

}  // namespace tesselon
