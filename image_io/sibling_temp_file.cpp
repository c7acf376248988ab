#include "image_io/sibling_temp_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

// The same, with the stem cut short where the name would pass the longest a folder takes
// (NAME_MAX): an output name of 236 to 255 characters still gets its temporary file. Such a
// left-over is taken for another name's (or none), which does no harm: only files no running
// render holds are ever taken for left-overs.
std::string fittingTempFileName(const std::filesystem::path& target, const std::string& suffix) {
  const std::string full = tempFileName(target, suffix);
  if (full.size() <= NAME_MAX) return full;
  const std::string stem = target.stem().string();
  const std::size_t cut = std::min(stem.size(), full.size() - NAME_MAX);
  return "." + stem.substr(0, stem.size() - cut) + kTempFileMarker + suffix + target.extension().string();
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

std::string reasonOf(int error) { return std::strerror(error); }

// Makes a rename in the folder durable. File systems that cannot flush a folder (EINVAL) have
// nothing to flush. The handle only names the folder (O_PATH), so the folder is opened through
// it for reading to be flushed.
int flushFolder(int folder) {
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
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
// read without allocating or locking. Each is a name in a folder held open, so that it is
// removed where it is, also after the folder was renamed or moved. A slot is complete before
// it is armed, and its folder stays open while it is.
constexpr int kSlots = 16;
struct PendingSlot {
  std::atomic<bool> claimed{false};
  std::atomic<bool> armed{false};
  int folder = -1;
  char name[NAME_MAX + 1];
};
PendingSlot gPending[kSlots];

int arm(int folder, const std::string& name) {
  if (name.size() > NAME_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!gPending[i].claimed.compare_exchange_strong(expected, true)) continue;
    gPending[i].folder = folder;
    std::memcpy(gPending[i].name, name.c_str(), name.size() + 1);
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

void removePending() {
  for (PendingSlot& slot : gPending) {
    if (slot.armed.load()) ::unlinkat(slot.folder, slot.name, 0);
  }
}

// Made before any signal can come, so that the handler only writes it.
char gStoppedLine[160] = {};
std::size_t gStoppedLength = 0;
std::atomic<bool> gOpenLine{false};

constexpr int kChildSlots = 8;
std::atomic<pid_t> gChildren[kChildSlots];

extern "C" void removePendingAndExit(int signal) {
  for (std::atomic<pid_t>& child : gChildren) {
    if (const pid_t pid = child.load(); pid > 0) ::kill(pid, SIGKILL);
  }
  removePending();
  if (gStoppedLength > 0) {
    if (gOpenLine.load()) (void)!::write(STDERR_FILENO, "\n", 1);
    (void)!::write(STDERR_FILENO, gStoppedLine, gStoppedLength);
  }
  ::_exit(128 + signal);
}

extern "C" void removePendingAtExit() { removePending(); }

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

bool isTempFileInUse(const std::filesystem::path& temp) {
  const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

void noteOpenLine(bool open) { gOpenLine.store(open); }

int stopOnInterrupt(pid_t child) {
  for (int i = 0; i < kChildSlots; ++i) {
    pid_t empty = 0;
    if (gChildren[i].compare_exchange_strong(empty, child)) return i;
  }
  return -1;
}

void forgetOnInterrupt(int slot) {
  if (slot >= 0) gChildren[slot].store(0);
}

void removeTempFilesOnInterrupt(const char* program) {
  if (program != nullptr) {
    const int n = std::snprintf(gStoppedLine, sizeof gStoppedLine,
                                "%s: stopped by a signal; the file being written was removed\n", program);
    gStoppedLength = n > 0 ? std::min(std::size_t(n), sizeof gStoppedLine - 1) : 0;
  }
  struct sigaction action {};
  action.sa_handler = removePendingAndExit;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the parent ignores (nohup, trap '' INT) stays ignored, as it asked.
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  // A closed pipe on standard error (2>&1 | head) or standard output makes the write fail with
  // EPIPE instead of ending the process half-way through a frame with its temporary files.
  ::sigaction(SIGPIPE, &ignore, nullptr);
  std::atexit(removePendingAtExit);
}

Expected<SiblingTempFile> SiblingTempFile::create(const std::filesystem::path& target) {
  const std::filesystem::path folder = folderOf(target);
  // The folder is opened once and the temporary file made, renamed and removed through it:
  // were the folder renamed or moved during the write, the file is still found where it is.
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return creationFailure(target, errno);
  std::mt19937_64 random(std::random_device{}());
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = fittingTempFileName(target.filename(), randomSuffix(random));
    // Armed before it exists, so that an interrupt never leaves it; removing a name that
    // does not exist yet does no harm.
    const int slot = arm(folderFd, name);
    // O_EXCL: never take over a file that exists, be it another writer's or a link.
    const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Held until the file is renamed or removed, so that a survey of left-overs passes it by.
      (void)::flock(fd, LOCK_EX | LOCK_NB);
      return SiblingTempFile(target, std::move(name), folderFd, fd, slot);
    }
    const int error = errno;
    disarm(slot);
    if (error != EEXIST) {
      ::close(folderFd);
      return creationFailure(target, error);
    }
  }
  ::close(folderFd);
  return targetFailure(target, "cannot find a free temporary file name in " + folder.string());
}

SiblingTempFile::SiblingTempFile(std::filesystem::path target, std::string tempName, int folder, int fd, int slot)
    : target_(std::move(target)),
      temp_(folderOf(target_) / tempName),
      tempName_(std::move(tempName)),
      folder_(folder),
      fd_(fd),
      slot_(slot) {}

SiblingTempFile::SiblingTempFile(SiblingTempFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      tempName_(std::move(other.tempName_)),
      folder_(other.folder_),
      fd_(other.fd_),
      slot_(other.slot_),
      pending_(other.pending_) {
  other.pending_ = false;
  other.folder_ = -1;
  other.fd_ = -1;
  other.slot_ = -1;
}

SiblingTempFile::~SiblingTempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (pending_) ::unlinkat(folder_, tempName_.c_str(), 0);
  disarm(slot_);
  if (folder_ >= 0) ::close(folder_);
}

Status SiblingTempFile::commit() {
  const std::string targetName = target_.filename().string();
  struct stat old {};
  if (::fstatat(folder_, targetName.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode)) {
    // The owner can be given only by a privileged process; the group by a member of it. A
    // failure leaves the file to the process, with the old bits (which then concern it).
    // (fchown's result is marked as one to use, which a (void) cast does not quiet under
    // _FORTIFY_SOURCE, as the packages' build compiles.)
    const bool kept = ::fchown(fd_, old.st_uid, old.st_gid) == 0 || ::fchown(fd_, uid_t(-1), old.st_gid) == 0;
    (void)kept;
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      return targetFailure(target_, "cannot keep the file's permissions (" + reasonOf(errno) + ")");
    }
  } else if (::fchmod(fd_, newFileMode()) != 0) {
    return targetFailure(target_, "cannot set the file's permissions (" + reasonOf(errno) + ")");
  }
  // A file system that takes writes into its cache may find out only here that they do not
  // fit (or cannot be stored): then the old file stays.
  if (::fsync(fd_) != 0) return targetFailure(target_, "cannot write the image (" + reasonOf(errno) + ")");
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) return targetFailure(target_, "cannot write the image (" + reasonOf(errno) + ")");
  if (::renameat(folder_, tempName_.c_str(), folder_, targetName.c_str()) != 0) {
    return targetFailure(target_, "cannot replace the file (" + reasonOf(errno) + ")");
  }
  pending_ = false;
  disarm(slot_);
  slot_ = -1;
  if (const int error = flushFolder(folder_); error != 0) {
    return targetFailure(target_, "the file is replaced, but its folder cannot be flushed to disk (" +
                                      reasonOf(error) + ")");
  }
  return success();
}

}  // namespace tesselon
