/*
 * Answers whether a folder holds a name by reading the folder once and keeping its names in a set.
 * A failed listing is kept as well and gives Unknown each time. Nothing is refreshed, so files
 * made or removed after the first question about their folder go unnoticed.
 */
#include "renderer/command/folder_listing.h"

#include <dirent.h>

#include <cerrno>

namespace tesselon {
namespace {

std::optional<std::unordered_set<std::string>> listFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::unordered_set<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error. Only errno tells them apart, so it is
    // cleared before each call and read before closedir can change it.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    names.insert(entry->d_name);
  }
  const bool whole = errno == 0;  // a listing cut short by an error answers nothing
  ::closedir(dir);
  if (!whole) return std::nullopt;
  return names;
}

}  // namespace

Presence FolderListings::of(const std::filesystem::path& file) {
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
  auto found = folders_.find(folder);
  if (found == folders_.end()) found = folders_.emplace(folder, listFolder(folder)).first;
  const auto& names = found->second;
  if (!names) return Presence::Unknown;
  return names->count(file.filename().string()) > 0 ? Presence::Listed : Presence::Absent;
}

}  // namespace tesselon
