#include "image_io/checked_file_proxy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tesselon {
namespace {

constexpr size_t kGatheredBytes = size_t(1) << 20;

}  // namespace

CheckedFileProxy::CheckedFileProxy(int fd, const std::string& name) : IOProxy(name, Write), fd_(fd) {
  pending_.reserve(kGatheredBytes);
}

void CheckedFileProxy::writeAt(const void* buffer, size_t size, int64_t offset) const {
  const char* bytes = static_cast<const char*>(buffer);
  const int64_t from = offset;
  while (size > 0 && firstError_.load() == 0) {
    const ssize_t written = ::pwrite(fd_, bytes, size, off_t(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      int expected = 0;
      firstError_.compare_exchange_strong(expected, errno);
      return;
    }
    if (written == 0) {  // a device that takes nothing more, as a full one does
      int expected = 0;
      firstError_.compare_exchange_strong(expected, ENOSPC);
      return;
    }
    bytes += written, size -= size_t(written), offset += written;
  }
  // The file is flushed to disk before it replaces the target: the system is asked to start
  // writing these bytes out now, while the writer makes the next ones, so that the flush at
  // the end waits for little more than the last of them. Only a request (it may not be
  // taken, as in memory): the flush reports any failure.
  if (firstError_.load() == 0 && offset > from) {
    (void)::sync_file_range(fd_, from, offset - from, SYNC_FILE_RANGE_WRITE);
  }
}

void CheckedFileProxy::flushLocked() const {
  if (!pending_.empty()) writeAt(pending_.data(), pending_.size(), pendingOffset_);
  pending_.clear();
}

void CheckedFileProxy::flush() const {
  std::lock_guard lock(mutex_);
  flushLocked();
}

void CheckedFileProxy::close() { flush(); }

bool CheckedFileProxy::seek(int64_t offset) {
  if (offset < 0) return false;
  m_pos = offset;
  return true;
}

size_t CheckedFileProxy::write(const void* buffer, size_t size) {
  std::lock_guard lock(mutex_);
  if (firstError_.load() != 0) {
    m_pos += int64_t(size);
    return size;
  }
  // Joins the gathered bytes when it follows them; anything else writes them out first.
  if (!pending_.empty() && m_pos != pendingOffset_ + int64_t(pending_.size())) flushLocked();
  if (pending_.empty()) pendingOffset_ = m_pos;
  if (pending_.size() + size > kGatheredBytes) {
    flushLocked();
    if (size >= kGatheredBytes) {
      writeAt(buffer, size, m_pos);
    } else {
      pendingOffset_ = m_pos;
      pending_.insert(pending_.end(), static_cast<const char*>(buffer), static_cast<const char*>(buffer) + size);
    }
  } else {
    pending_.insert(pending_.end(), static_cast<const char*>(buffer), static_cast<const char*>(buffer) + size);
  }
  m_pos += int64_t(size);
  return size;
}

size_t CheckedFileProxy::pwrite(const void* buffer, size_t size, int64_t offset) {
  std::lock_guard lock(mutex_);
  flushLocked();
  writeAt(buffer, size, offset);
  return size;
}

size_t CheckedFileProxy::read(void* buffer, size_t size) {
  const size_t got = pread(buffer, size, m_pos);
  m_pos += int64_t(got);
  return got;
}

size_t CheckedFileProxy::pread(void* buffer, size_t size, int64_t offset) {
  std::lock_guard lock(mutex_);
  flushLocked();
  char* bytes = static_cast<char*>(buffer);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd_, bytes + got, size - got, off_t(offset + int64_t(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  return got;
}

size_t CheckedFileProxy::size() const {
  std::lock_guard lock(mutex_);
  struct stat info {};
  const int64_t onDisk = ::fstat(fd_, &info) == 0 ? int64_t(info.st_size) : 0;
  return size_t(std::max(onDisk, pending_.empty() ? 0 : pendingOffset_ + int64_t(pending_.size())));
}

int CheckedFileProxy::finish() {
  flush();
  return firstError_.load();
}

}  // namespace tesselon
