/*
 * Loads one effect plug-in, drives it through its host commands and turns each outcome into a
 * result or a message that begins with the plug-in's path. The host object issues the commands;
 * this code picks which to issue, checks the error number of each answer and converts images to
 * and from the host's worlds. Global setup's capability flags and the declared parameters are kept
 * in the session by setUp, so setUp has to succeed before requireCapabilities and the parameter
 * list mean anything. Error numbers are put into words by two tables at the top.
 */
#include "renderer/command/plugin_session.h"

#include <new>
#include <string_view>
#include <utility>

#include "renderer/command/world_image.h"

namespace tesselon {
namespace {

// Names of the host's commands and error numbers, for messages about a plug-in that failed.
struct Named {
  int32_t number;
  std::string_view name;
};

constexpr Named kCommands[] = {
    {PF_Cmd_ABOUT, "PF_Cmd_ABOUT"},
    {PF_Cmd_GLOBAL_SETUP, "PF_Cmd_GLOBAL_SETUP"},
    {PF_Cmd_PARAMS_SETUP, "PF_Cmd_PARAMS_SETUP"},
    {PF_Cmd_RENDER, "PF_Cmd_RENDER"},
    {PF_Cmd_SMART_PRE_RENDER, "PF_Cmd_SMART_PRE_RENDER"},
    {PF_Cmd_SMART_RENDER, "PF_Cmd_SMART_RENDER"},
};

// The effect interface's own errors and the numbers of the shared set that plug-ins pass on.
constexpr Named kErrors[] = {
    {PF_Err_NONE, "PF_Err_NONE"},
    {A_Err_GENERIC, "A_Err_GENERIC"},
    {A_Err_STRUCT, "A_Err_STRUCT"},
    {A_Err_PARAMETER, "A_Err_PARAMETER"},
    {PF_Err_OUT_OF_MEMORY, "PF_Err_OUT_OF_MEMORY"},
    {A_Err_MISSING_SUITE, "A_Err_MISSING_SUITE"},
    {PF_Err_INTERNAL_STRUCT_DAMAGED, "PF_Err_INTERNAL_STRUCT_DAMAGED"},
    {PF_Err_INVALID_INDEX, "PF_Err_INVALID_INDEX"},
    {PF_Err_UNRECOGNIZED_PARAM_TYPE, "PF_Err_UNRECOGNIZED_PARAM_TYPE"},
    {PF_Err_INVALID_CALLBACK, "PF_Err_INVALID_CALLBACK"},
    {PF_Err_BAD_CALLBACK_PARAM, "PF_Err_BAD_CALLBACK_PARAM"},
    {PF_Interrupt_CANCEL, "PF_Interrupt_CANCEL"},
    {PF_Err_CANNOT_PARSE_KEYFRAME_TEXT, "PF_Err_CANNOT_PARSE_KEYFRAME_TEXT"},
};

template <std::size_t N>
std::string describe(const Named (&table)[N], int32_t number, std::string_view unnamed) {
  // A linear search over the whole table; were two entries to share a number, the earlier one
  // would give the name.
  for (const Named& entry : table) {
    if (entry.number == number) return std::string(entry.name) + " (" + std::to_string(number) + ")";
  }
  return std::string(unnamed) + " " + std::to_string(number);
}

// "PF_Cmd_SMART_RENDER (24)"; a number without a name reads "command 99".
std::string describeCommand(PF_Cmd cmd) { return describe(kCommands, cmd, "command"); }
// "PF_Err_OUT_OF_MEMORY (4)"; a number without a name reads "error 1234".
std::string describeError(PF_Err err) { return describe(kErrors, err, "error"); }

}  // namespace

Expected<std::unique_ptr<PluginSession>> PluginSession::load(const std::filesystem::path& path) {
  try {
    // The constructor is private, which std::make_unique could not reach, so the object is made
    // with new and handed to its owner in the same expression.
    return std::unique_ptr<PluginSession>(new PluginSession(headless::PluginModule(path)));
  } catch (const headless::PluginLoadError& e) {
    switch (e.kind()) {
      case headless::PluginLoadError::Kind::MissingFile: return fail(path.string() + ": no such plug-in file");
      case headless::PluginLoadError::Kind::NotALibrary:
        return fail(path.string() + ": not a plug-in library that this system can load (" + e.what() + ")");
      case headless::PluginLoadError::Kind::NoEntryPoint:
        return fail(path.string() + ": the library exports no MainEntry");
    }
    // Reached by a kind of load error that has no case above: the exception's own text is the
    // reason then.
    return fail(path.string() + ": " + e.what());
  }
}

// Members are initialised in the order they are declared, so module_ is already in place when the
// host asks it for the entry point; the argument itself has been moved from by then. The same
// order makes the host go first on destruction, while the library's module object still exists.
// Swapping the two declarations would break both.
PluginSession::PluginSession(headless::PluginModule module)
    : module_(std::move(module)), host_(std::make_unique<headless::HeadlessHost>(module_.entryPoint())) {
  // A run renders up to a million frames, or frames from a pipe without end: nothing reads the
  // log, which would grow by every callback of every frame.
  host_->log().keepCalls(false);
}

// Joins path, command and error into one message, such as "PATH: the plug-in answered
// PF_Cmd_RENDER (N) with PF_Err_OUT_OF_MEMORY (4)".
Failure PluginSession::commandFailed(PF_Cmd cmd, PF_Err err) const {
  return fail(path().string() + ": the plug-in answered " + describeCommand(cmd) + " with " + describeError(err));
}

Expected<std::string> PluginSession::about() {
  const headless::AboutAnswer answer = host_->about();
  if (answer.error != PF_Err_NONE) return commandFailed(PF_Cmd_ABOUT, answer.error);
  return answer.text;
}

// Tests the flags that setUp stored. Both are 0 until then, so a smart render, a 16-bit or a float
// one would be refused before setup. An 8-bit legacy render needs no flag and passes.
Status PluginSession::requireCapabilities(RenderPath path, ImageDepth depth) const {
  const std::string who = this->path().string() + ": ";
  if (path == RenderPath::Smart && (outFlags2_ & PF_OutFlag2_SUPPORTS_SMART_RENDER) == 0) {
    return fail(who + "the plug-in does not declare PF_OutFlag2_SUPPORTS_SMART_RENDER; use --legacy-render");
  }
  if (depth == ImageDepth::Bits16 && (outFlags_ & PF_OutFlag_DEEP_COLOR_AWARE) == 0) {
    return fail(who + "the plug-in does not declare PF_OutFlag_DEEP_COLOR_AWARE, so it cannot render 16-bit pixels");
  }
  if (depth == ImageDepth::Float && (outFlags2_ & PF_OutFlag2_FLOAT_COLOR_AWARE) == 0) {
    return fail(who + "the plug-in does not declare PF_OutFlag2_FLOAT_COLOR_AWARE, so it cannot render float pixels");
  }
  return success();
}

Status PluginSession::setUp() {
  const headless::GlobalSetupAnswer global = host_->globalSetup();
  if (global.error != PF_Err_NONE) return commandFailed(PF_Cmd_GLOBAL_SETUP, global.error);
  // Kept before parameter setup runs, so the flags stay set even when a later step of setUp fails.
  outFlags_ = global.outFlags;
  outFlags2_ = global.outFlags2;

  const headless::ParamsSetupAnswer params = host_->paramsSetup();
  if (params.error != PF_Err_NONE) return commandFailed(PF_Cmd_PARAMS_SETUP, params.error);
  // Read from the host's store after the plug-in has filled it; parameters_ is replaced only if
  // all of it could be read.
  Expected<std::vector<DeclaredParameter>> declared = readDeclaredParameters(host_->params());
  if (!declared) return fail(path().string() + ": " + declared.error());
  parameters_ = std::move(declared).value();
  return success();
}

// The conversions and the render sit in one try block, so an allocation that fails at any of these
// steps becomes a message with the input's size instead of ending the run.
Expected<Image> PluginSession::render(const Image& input, const headless::RenderSettings& settings, RenderPath path) {
  try {
    headless::World inputWorld = worldFromImage(input);
    if (path == RenderPath::Smart) {
      headless::SmartRenderAnswer answer = host_->smartRender(inputWorld, settings);
      if (answer.error != PF_Err_NONE) {
        // A smart render is two commands behind one call; answer.rendered tells which of them the
        // error belongs to, so that the message names the right one.
        return commandFailed(answer.rendered ? PF_Cmd_SMART_RENDER : PF_Cmd_SMART_PRE_RENDER, answer.error);
      }
      return imageFromWorld(std::move(answer.output));
    }
    headless::LegacyRenderAnswer answer = host_->legacyRender(inputWorld, settings);
    if (answer.error != PF_Err_NONE) return commandFailed(PF_Cmd_RENDER, answer.error);
    return imageFromWorld(std::move(answer.output));
  } catch (const std::bad_alloc&) {
    return fail(this->path().string() + ": out of memory for a " + std::to_string(input.width()) + " x " +
                std::to_string(input.height()) + " render");
  }
}

}  // namespace tesselon
