/*
 * Maps the library as data, finds its property list resource by type, number and language, and
 * returns a copy of the bytes, or nothing if a step fails.
 */
#include <windows.h>

#include <cstring>

#include "tools/plugin_digest/pipl_source.h"
#include "plugin/property_list/pipl_bytes.h"

namespace tesselon::digest {

std::optional<std::vector<std::byte>> loadPiplBytes(const std::filesystem::path& library) {
  std::error_code ec;
  const std::filesystem::path fullPath = std::filesystem::absolute(library, ec);
  // If the absolute path cannot be formed, the path is tried as given.
  HMODULE module = LoadLibraryExW((ec ? library : fullPath).wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return std::nullopt;
  std::optional<std::vector<std::byte>> result;
  HRSRC resource = FindResourceExW(module, L"PIPL", MAKEINTRESOURCEW(pipl::kResourceId),
                                   static_cast<WORD>(pipl::kResourceLanguage));
  if (resource != nullptr) {
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data != nullptr) {
      // The copy must be made before FreeLibrary, since the resource's memory belongs to the
      // mapped module.
      std::vector<std::byte> bytes(size);
      std::memcpy(bytes.data(), data, size);
      result = std::move(bytes);
    }
  }
  FreeLibrary(module);
  return result;
}

}  // namespace tesselon::digest
