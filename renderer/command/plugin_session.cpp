#include "renderer/command/plugin_session.h"

#include <new>

#include "renderer/command/host_error_names.h"
#include "renderer/command/world_image.h"

namespace tesselon {

Expected<std::unique_ptr<PluginSession>> PluginSession::load(const std::filesystem::path& path) {
  try {
    return std::unique_ptr<PluginSession>(new PluginSession(headless::PluginModule(path)));
  } catch (const headless::PluginLoadError& e) {
    switch (e.kind()) {
      case headless::PluginLoadError::Kind::MissingFile: return fail(path.string() + ": no such plug-in file");
      case headless::PluginLoadError::Kind::NotALibrary:
        return fail(path.string() + ": not a plug-in library that this system can load (" + e.what() + ")");
      case headless::PluginLoadError::Kind::NoEntryPoint:
        return fail(path.string() + ": the library exports no MainEntry");
    }
    return fail(path.string() + ": " + e.what());
  }
}

PluginSession::PluginSession(headless::PluginModule module)
    : module_(std::move(module)), host_(std::make_unique<headless::HeadlessHost>(module_.entryPoint())) {}

Failure PluginSession::commandFailed(PF_Cmd cmd, PF_Err err) const {
  return fail(path().string() + ": the plug-in answered " + describeCommand(cmd) + " with " + describeError(err));
}

Expected<std::string> PluginSession::about() {
  const headless::AboutAnswer answer = host_->about();
  if (answer.error != PF_Err_NONE) return commandFailed(PF_Cmd_ABOUT, answer.error);
  return answer.text;
}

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
  outFlags_ = global.outFlags;
  outFlags2_ = global.outFlags2;

  const headless::ParamsSetupAnswer params = host_->paramsSetup();
  if (params.error != PF_Err_NONE) return commandFailed(PF_Cmd_PARAMS_SETUP, params.error);
  Expected<std::vector<DeclaredParameter>> declared = readDeclaredParameters(host_->params());
  if (!declared) return fail(path().string() + ": " + declared.error());
  parameters_ = std::move(declared).value();
  return success();
}

Expected<Image> PluginSession::render(const Image& input, const headless::RenderSettings& settings, RenderPath path) {
  try {
    headless::World inputWorld = worldFromImage(input);
    if (path == RenderPath::Smart) {
      headless::SmartRenderAnswer answer = host_->smartRender(inputWorld, settings);
      if (answer.error != PF_Err_NONE) {
        return commandFailed(answer.rendered ? PF_Cmd_SMART_RENDER : PF_Cmd_SMART_PRE_RENDER, answer.error);
      }
      return imageFromWorld(answer.output);
    }
    headless::LegacyRenderAnswer answer = host_->legacyRender(inputWorld, settings);
    if (answer.error != PF_Err_NONE) return commandFailed(PF_Cmd_RENDER, answer.error);
    return imageFromWorld(answer.output);
  } catch (const std::bad_alloc&) {
    return fail(this->path().string() + ": out of memory for a " + std::to_string(input.width()) + " x " +
                std::to_string(input.height()) + " render");
  }
}

}  // namespace tesselon
