#include "renderer/image_io/sibling_temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace tesselon {
namespace {

Failure targetFailure(const std::filesystem::path& target, const std::string& reason) {
  return fail(target.string() + ": " + reason);
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

std::string randomSuffix(std::mt19937_64& random) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'x');
  for (char& c : suffix) c = kAlphabet[random() % (sizeof(kAlphabet) - 1)];
  return suffix;
}

Failure creationFailure(const std::filesystem::path& target, int error) {
  const std::string folder = folderOf(target).string();
  switch (error) {
    case ENOENT: return targetFailure(target, "the folder " + folder + " does not exist");
    case ENOTDIR: return targetFailure(target, folder + " is not a folder");
    case EACCES:
    case EPERM:
    case EROFS:
      return targetFailure(target, "cannot write in the folder " + folder + " (" + std::strerror(error) + ")");
    default: return targetFailure(target, std::string("cannot create the file (") + std::strerror(error) + ")");
  }
}

void flushToDisk(const std::filesystem::path& path, int extraFlags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extraFlags);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Expected<SiblingTempFile> SiblingTempFile::create(const std::filesystem::path& target) {
  const std::filesystem::path folder = folderOf(target);
  const std::string stem = target.stem().string();
  const std::string extension = target.extension().string();
  std::mt19937_64 random(std::random_device{}());
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::filesystem::path temp = folder / ("." + stem + ".tmp-" + randomSuffix(random) + extension);
    // O_EXCL: never take over a file that exists, be it another writer's or a link.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return SiblingTempFile(target, std::move(temp));
    }
    if (errno != EEXIST) return creationFailure(target, errno);
  }
  return targetFailure(target, "cannot find a free temporary file name in " + folder.string());
}

SiblingTempFile::SiblingTempFile(std::filesystem::path target, std::filesystem::path temp)
    : target_(std::move(target)), temp_(std::move(temp)) {}

SiblingTempFile::SiblingTempFile(SiblingTempFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), pending_(other.pending_) {
  other.pending_ = false;
}

SiblingTempFile::~SiblingTempFile() {
  if (pending_) ::unlink(temp_.c_str());
}

Status SiblingTempFile::commit() {
  flushToDisk(temp_, 0);
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    return targetFailure(target_, std::string("cannot replace the file (") + std::strerror(errno) + ")");
  }
  pending_ = false;
  flushToDisk(folderOf(target_), O_DIRECTORY);  // makes the rename itself durable
  return success();
}

}  // namespace tesselon
