#pragma once
// A temporary file beside a target file, renamed onto the target once it is complete,
// so that the target is either its old self or the whole new file, never a part.
#include <filesystem>

#include "renderer/image_io/expected.h"

namespace tesselon {

class SiblingTempFile {
 public:
  // Creates an empty file ".NAME.tmp-XXXXXX.EXT" in the target's folder. The extension
  // stays last so that writers that go by the name still see the target's format.
  // Errors read "TARGET: reason" (folder missing, not a folder, not writable).
  static Expected<SiblingTempFile> create(const std::filesystem::path& target);

  SiblingTempFile(SiblingTempFile&& other) noexcept;
  SiblingTempFile& operator=(SiblingTempFile&&) = delete;
  SiblingTempFile(const SiblingTempFile&) = delete;
  SiblingTempFile& operator=(const SiblingTempFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~SiblingTempFile();

  const std::filesystem::path& path() const { return temp_; }

  // Flushes the temporary file to disk and renames it onto the target.
  Status commit();

 private:
  SiblingTempFile(std::filesystem::path target, std::filesystem::path temp);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool pending_ = true;
};

}  // namespace tesselon
