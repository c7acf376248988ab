/*
 * Finds the file an output name leads to and decides whether it may be replaced.
 * resolveOutputTarget follows symbolic links one at a time with lstat and records the existence,
 * identity and mode; checkReplaceable judges that record, so it comes second. Errors carry the
 * name passed in, not the link's end.
 */
#include "image_io/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tesselon {
namespace {

// The system's own limit on links followed in one name.
constexpr int kMaxLinks = 40;

Failure nameFailure(const std::filesystem::path& name, const std::string& reason) {
  return fail(name.string() + ": " + reason);
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

Expected<OutputTarget> resolveOutputTarget(const std::filesystem::path& name) {
  std::filesystem::path file = name;
  for (int links = 0;; ++links) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
      if (errno != ENOENT) return nameFailure(name, std::strerror(errno));
      // A missing parent folder gives ENOENT too, so this result does not promise that the file
      // can be created.
      return OutputTarget{file, false, {}, 0};
    }
    if (!S_ISLNK(info.st_mode)) {
      if (!S_ISREG(info.st_mode)) return nameFailure(name, kindOf(info.st_mode));
      return OutputTarget{file, true, FileIdentity{info.st_dev, info.st_ino}, mode_t(info.st_mode & 07777)};
    }
    // A chain of 40 links still resolves; a loop ends here.
    if (links == kMaxLinks) return nameFailure(name, "too many levels of symbolic links");
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
    if (ec) return nameFailure(name, "cannot read the symbolic link (" + ec.message() + ")");
    // A relative link counts from its own folder: out/a.png pointing to b.png gives out/b.png.
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
}

Status checkReplaceable(const OutputTarget& target, const std::filesystem::path& name, const ReplacePolicy& policy) {
  if (!target.exists) return success();
  if (policy.noClobber) return nameFailure(name, "exists, and --no-clobber keeps existing files");
  // Both tests matter: access() lets root write a 0444 file, while the bits of another user's 0644
  // file do not show that this process is refused.
  const bool writable = (target.mode & 0222) != 0 && ::access(target.file.c_str(), W_OK) == 0;
  if (!writable && !policy.force) return nameFailure(name, "is read-only (--force replaces it)");
  return success();
}

}  // namespace tesselon
