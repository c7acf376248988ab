// The platform-neutral part of a loaded plug-in library: ownership of the loader's handle.
// Loading and unloading are in plugin_module_posix.cpp and plugin_module_windows.cpp.
#include "headless_host/driver/plugin_module.h"

#include <utility>

namespace tesselon::headless {

PluginModule::~PluginModule() { unload(); }

PluginModule::PluginModule(PluginModule&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, nullptr)),
      entry_(std::exchange(other.entry_, nullptr)) {}

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept {
  if (this != &other) {
    unload();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
    entry_ = std::exchange(other.entry_, nullptr);
  }
  return *this;
}

}  // namespace tesselon::headless
