#include "image_io/memory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tesselon {

Expected<MemoryFile> MemoryFile::create() {
  const int fd = ::memfd_create("tesselon-image", MFD_CLOEXEC);
  if (fd < 0) return fail(std::string("no file in memory to write to (") + std::strerror(errno) + ")");
  std::string name = "/proc/self/fd/" + std::to_string(fd);
  if (::access(name.c_str(), W_OK) != 0) {
    const int error = errno;
    ::close(fd);
    return fail("no name for a file in memory (" + name + ": " + std::strerror(error) + ")");
  }
  return MemoryFile(fd, std::move(name));
}

MemoryFile::MemoryFile(MemoryFile&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_)) { other.fd_ = -1; }

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

rlim_t fileSizeLimit() {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

}  // namespace

bool MemoryFile::underFileSizeLimit() { return fileSizeLimit() != RLIM_INFINITY; }

int MemoryFile::copyTo(int fd) const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return errno;
  const off_t size = info.st_size;
  // A file exactly as large as the limit is whole when it reads back whole, which the caller
  // checks under a limit; past it no write could have gone.
  if (const rlim_t limit = fileSizeLimit(); limit != RLIM_INFINITY && rlim_t(size) > limit) return EFBIG;
  std::vector<char> buffer(std::size_t(1) << 20);
  for (off_t at = 0; at < size;) {
    const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // shorter than it said
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::pwrite(fd, buffer.data() + done, std::size_t(got - done), at + done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      if (put == 0) return ENOSPC;
      done += put;
    }
    // The target is flushed to disk at the end: its writing out begins as it is copied.
    (void)::sync_file_range(fd, at, got, SYNC_FILE_RANGE_WRITE);
    at += got;
  }
  return 0;
}

}  // namespace tesselon
