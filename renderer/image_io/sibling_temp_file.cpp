#include "renderer/image_io/sibling_temp_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

constexpr char kSuffixAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;

std::string tempFileName(const std::filesystem::path& target, const std::string& suffix) {
  return "." + target.stem().string() + kTempFileMarker + suffix + target.extension().string();
}

std::string randomSuffix(std::mt19937_64& random) {
  static constexpr std::string_view kAlphabet = kSuffixAlphabet;
  std::string suffix(kSuffixLength, 'x');
  for (char& c : suffix) c = kAlphabet[random() % kAlphabet.size()];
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

// The permission bits a new file gets: 0666 less the umask, read once (changing the umask
// to read it is not safe while other threads create files).
mode_t newFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

// The temporary files not yet committed, for the interrupt handler: fixed slots that it can
// read without allocating or locking. A slot's path is complete before it is armed.
constexpr int kSlots = 16;
struct PendingSlot {
  std::atomic<bool> claimed{false};
  std::atomic<bool> armed{false};
  char path[PATH_MAX];
};
PendingSlot gPending[kSlots];

int arm(const std::filesystem::path& temp) {
  const std::string& text = temp.native();
  if (text.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!gPending[i].claimed.compare_exchange_strong(expected, true)) continue;
    std::memcpy(gPending[i].path, text.c_str(), text.size() + 1);
    gPending[i].armed.store(true);
    return i;
  }
  return -1;
}

void disarm(int slot) {
  if (slot < 0) return;
  gPending[slot].armed.store(false);
  gPending[slot].claimed.store(false);
}

extern "C" void removePendingAndExit(int signal) {
  for (PendingSlot& slot : gPending) {
    if (slot.armed.load()) ::unlink(slot.path);
  }
  ::_exit(128 + signal);
}

}  // namespace

std::optional<std::string> tempFileTarget(std::string_view fileName) {
  const std::string_view marker = kTempFileMarker;
  if (!fileName.starts_with('.')) return std::nullopt;
  // The stem may hold the marker itself; each place it occurs is tried, and a name counts
  // only when the target it gives makes exactly this name again.
  for (std::size_t at = fileName.find(marker, 1); at != std::string_view::npos; at = fileName.find(marker, at + 1)) {
    const std::size_t suffixStart = at + marker.size();
    if (fileName.size() < suffixStart + kSuffixLength) break;
    const std::string_view suffix = fileName.substr(suffixStart, kSuffixLength);
    if (suffix.find_first_not_of(kSuffixAlphabet) != std::string_view::npos) continue;
    const std::string target =
        std::string(fileName.substr(1, at - 1)) + std::string(fileName.substr(suffixStart + kSuffixLength));
    if (target.empty() || target == "." || target == ".." || target.find('/') != std::string::npos) continue;
    if (tempFileName(target, std::string(suffix)) == fileName) return target;
  }
  return std::nullopt;
}

void removeTempFilesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = removePendingAndExit;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

Expected<SiblingTempFile> SiblingTempFile::create(const std::filesystem::path& target) {
  const std::filesystem::path folder = folderOf(target);
  std::mt19937_64 random(std::random_device{}());
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::filesystem::path temp = folder / tempFileName(target.filename(), randomSuffix(random));
    // Armed before it exists, so that an interrupt never leaves it; removing a name that
    // does not exist yet does no harm.
    const int slot = arm(temp);
    // O_EXCL: never take over a file that exists, be it another writer's or a link.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return SiblingTempFile(target, std::move(temp), slot);
    }
    const int error = errno;
    disarm(slot);
    if (error != EEXIST) return creationFailure(target, error);
  }
  return targetFailure(target, "cannot find a free temporary file name in " + folder.string());
}

SiblingTempFile::SiblingTempFile(std::filesystem::path target, std::filesystem::path temp, int slot)
    : target_(std::move(target)), temp_(std::move(temp)), slot_(slot) {}

SiblingTempFile::SiblingTempFile(SiblingTempFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)), slot_(other.slot_), pending_(other.pending_) {
  other.pending_ = false;
  other.slot_ = -1;
}

SiblingTempFile::~SiblingTempFile() {
  if (pending_) ::unlink(temp_.c_str());
  disarm(slot_);
}

Status SiblingTempFile::commit() {
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // The owner can be given only by a privileged process; the group by a member of it. A
    // failure leaves the file to the process, with the old bits (which then concern it).
    if (::chown(temp_.c_str(), old.st_uid, old.st_gid) != 0) (void)::chown(temp_.c_str(), uid_t(-1), old.st_gid);
    if (::chmod(temp_.c_str(), old.st_mode & 07777) != 0) {
      return targetFailure(target_, std::string("cannot keep the file's permissions (") + std::strerror(errno) + ")");
    }
  } else if (::chmod(temp_.c_str(), newFileMode()) != 0) {
    return targetFailure(target_, std::string("cannot set the file's permissions (") + std::strerror(errno) + ")");
  }
  flushToDisk(temp_, 0);
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    return targetFailure(target_, std::string("cannot replace the file (") + std::strerror(errno) + ")");
  }
  pending_ = false;
  disarm(slot_);
  slot_ = -1;
  flushToDisk(folderOf(target_), O_DIRECTORY);  // makes the rename itself durable
  return success();
}

}  // namespace tesselon
