#pragma once
// The names that folders hold, each folder read once: the up-front checks of a long frame list
// ask about every frame's file, and most of those do not exist yet. One listing answers for
// all of them instead of a system call per frame.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tesselon {

enum class Presence {
  Listed,   // the folder holds an entry of that name (a file, a link, anything)
  Absent,   // the folder holds none
  Unknown,  // the folder cannot be listed (missing, not a folder, not readable)
};

class FolderListings {
 public:
  Presence of(const std::filesystem::path& file);

 private:
  // None for a folder that cannot be listed.
  std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> folders_;
};

}  // namespace tesselon
