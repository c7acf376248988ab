#pragma once
// A plug-in library loaded from a file (dlopen on Linux, LoadLibraryW on Windows) and its
// MainEntry. The library stays loaded while the module lives.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host_interface/ae_effect.h"

namespace tesselon::headless {

class PluginLoadError : public std::runtime_error {
 public:
  enum class Kind { MissingFile, NotALibrary, NoEntryPoint };
  PluginLoadError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class PluginModule {
 public:
  // Throws PluginLoadError: MissingFile when no such file exists, NotALibrary when the system
  // loader refuses it, NoEntryPoint when it exports no entryName.
  explicit PluginModule(const std::filesystem::path& path, const char* entryName = "MainEntry");
  ~PluginModule();
  PluginModule(PluginModule&& other) noexcept;
  PluginModule& operator=(PluginModule&& other) noexcept;
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  PF_EntryPointFunc entryPoint() const { return entry_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void unload() noexcept;

  std::filesystem::path path_;
  void* handle_ = nullptr;
  PF_EntryPointFunc entry_ = nullptr;
};

}  // namespace tesselon::headless
