#pragma once
// What an output name refers to, and whether the renderer may replace it. A name that is a
// symbolic link writes to the link's target, as cp and oiiotool do; an existing file keeps its
// permission bits and owner; anything but a regular file is refused.
#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "image_io/expected.h"

namespace tesselon {

// A file on disk as the system tells it apart from every other: two names with the same
// identity (hard links, symbolic links, "./a" and "a") are one file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a name leads to (links followed); none when there is no such file.
std::optional<FileIdentity> identityOf(const std::filesystem::path& name);

struct OutputTarget {
  std::filesystem::path file;  // the name, or the end of its chain of symbolic links
  bool exists = false;
  FileIdentity identity;  // when it exists
  mode_t mode = 0;        // permission bits, when it exists
};

// Follows the name's symbolic links (a dangling link leads to the file it names, which the
// write creates). Errors read "NAME: reason" (a loop of links, a FIFO, a device, a socket).
Expected<OutputTarget> resolveOutputTarget(const std::filesystem::path& name);

struct ReplacePolicy {
  bool force = false;      // replace read-only files too
  bool noClobber = false;  // replace nothing
};

// Whether an existing target may be replaced: never with noClobber; a file without write
// permission only with force. Checked by the permission bits, so that it holds for root too.
Status checkReplaceable(const OutputTarget& target, const std::filesystem::path& name, const ReplacePolicy& policy);

}  // namespace tesselon
