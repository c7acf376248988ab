#pragma once
// One plug-in loaded and set up as a host sets up an effect it applies: global setup (with a
// check of the capability flags the renderer relies on) and parameter setup (keeping the
// declared parameters). Then it renders frames by smart render or by the older render command.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless_host/driver/headless_host.h"
#include "headless_host/driver/plugin_module.h"
#include "renderer/command/declared_parameters.h"
#include "image_io/expected.h"
#include "image_io/image.h"

namespace tesselon {

enum class RenderPath { Smart, Legacy };

class PluginSession {
 public:
  // Loads the library and asks for nothing yet. Errors read "PATH: reason".
  static Expected<std::unique_ptr<PluginSession>> load(const std::filesystem::path& path);

  // PF_Cmd_ABOUT (0): the About text.
  Expected<std::string> about();
  // PF_Cmd_GLOBAL_SETUP (1), keeping the capability flags, then PF_Cmd_PARAMS_SETUP (4),
  // keeping the declared parameters.
  Status setUp();
  // Whether the flags of global setup allow rendering by this path at this depth.
  Status requireCapabilities(RenderPath path, ImageDepth depth) const;

  const std::vector<DeclaredParameter>& parameters() const { return parameters_; }
  headless::ParameterStore& store() { return host_->params(); }
  const headless::ParameterStore& store() const { return host_->params(); }
  // Told of the rows each render has done (see HostContext::rowsIterated); empty: nobody.
  void onRowsRendered(std::function<void(int32_t rows, int32_t worldHeight)> told) {
    host_->context().rowsIterated = std::move(told);
  }
  const std::filesystem::path& path() const { return module_.path(); }

  // Renders the input (whose depth the render takes) with the settings; the image is the
  // output world: the result rectangle of a smart render, the input's size for the render command.
  Expected<Image> render(const Image& input, const headless::RenderSettings& settings, RenderPath path);

 private:
  explicit PluginSession(headless::PluginModule module);
  Failure commandFailed(PF_Cmd cmd, PF_Err err) const;

  headless::PluginModule module_;
  std::unique_ptr<headless::HeadlessHost> host_;
  PF_OutFlags outFlags_ = 0;
  PF_OutFlags2 outFlags2_ = 0;
  std::vector<DeclaredParameter> parameters_;
};

}  // namespace tesselon
