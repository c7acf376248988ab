// Loads a plug-in library with the system loader (dlopen) and finds its entry point.
#include <dlfcn.h>

#include <system_error>
#include <utility>

#include "headless_host/driver/plugin_module.h"

namespace tesselon::headless {
namespace {

std::string lastLoaderError() {
  const char* text = dlerror();
  return text != nullptr ? std::string(text) : std::string("unknown loader error");
}

}  // namespace

PluginModule::PluginModule(const std::filesystem::path& path, const char* entryName) : path_(path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw PluginLoadError(PluginLoadError::Kind::MissingFile, "no plug-in file " + path.string());
  }
  // A path with a slash, so that dlopen never searches the library path for a bare name.
  const std::filesystem::path explicitPath = path.has_parent_path() ? path : std::filesystem::path(".") / path;
  dlerror();
  handle_ = dlopen(explicitPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    throw PluginLoadError(PluginLoadError::Kind::NotALibrary,
                          "cannot load " + path.string() + ": " + lastLoaderError());
  }
  dlerror();
  void* symbol = entryName != nullptr ? dlsym(handle_, entryName) : nullptr;
  if (symbol == nullptr) {
    unload();
    throw PluginLoadError(PluginLoadError::Kind::NoEntryPoint,
                          path.string() + " exports no " + (entryName != nullptr ? entryName : "(null)"));
  }
  entry_ = reinterpret_cast<PF_EntryPointFunc>(symbol);
}

void PluginModule::unload() noexcept {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  entry_ = nullptr;
}

}  // namespace tesselon::headless
