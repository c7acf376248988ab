// Loads a plug-in library with the Windows loader (LoadLibraryW) and finds its entry point.
#include <windows.h>

#include <system_error>
#include <utility>

#include "headless_host/driver/plugin_module.h"

namespace tesselon::headless {
namespace {

std::string lastLoaderError() { return "Windows error " + std::to_string(GetLastError()); }

}  // namespace

PluginModule::PluginModule(const std::filesystem::path& path, const char* entryName) : path_(path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw PluginLoadError(PluginLoadError::Kind::MissingFile, "no plug-in file " + path.string());
  }
  // A full path, so that the loader never searches its directories for a bare name.
  const std::filesystem::path fullPath = std::filesystem::absolute(path, ec);
  HMODULE module = LoadLibraryW((ec ? path : fullPath).wstring().c_str());
  if (module == nullptr) {
    throw PluginLoadError(PluginLoadError::Kind::NotALibrary,
                          "cannot load " + path.string() + ": " + lastLoaderError());
  }
  handle_ = reinterpret_cast<void*>(module);
  FARPROC symbol = entryName != nullptr ? GetProcAddress(module, entryName) : nullptr;
  if (symbol == nullptr) {
    unload();
    throw PluginLoadError(PluginLoadError::Kind::NoEntryPoint,
                          path.string() + " exports no " + (entryName != nullptr ? entryName : "(null)"));
  }
  entry_ = reinterpret_cast<PF_EntryPointFunc>(reinterpret_cast<void*>(symbol));
}

void PluginModule::unload() noexcept {
  if (handle_ != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(handle_));
  handle_ = nullptr;
  entry_ = nullptr;
}

}  // namespace tesselon::headless
