#pragma once
// An OpenImageIO I/O proxy that writes an image into a file descriptor of the caller's and
// checks every write. Image writers under OpenImageIO handle a failed write in their own ways:
// PNG's and BMP's report success on a short write, libjpeg ends the whole process. So the proxy
// takes every write as done, keeps the first failure (no space, the file-size limit, an I/O
// error) and writes nothing after it; the caller asks after the writer has closed.
#include <OpenImageIO/filesystem.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tesselon {

class CheckedFileProxy final : public OIIO::Filesystem::IOProxy {
 public:
  // fd is open for reading and writing and stays the caller's; name is for OpenImageIO's messages.
  CheckedFileProxy(int fd, const std::string& name);
  ~CheckedFileProxy() override = default;
  CheckedFileProxy(const CheckedFileProxy&) = delete;
  CheckedFileProxy& operator=(const CheckedFileProxy&) = delete;

  const char* proxytype() const override { return "checked-file"; }
  void close() override;
  bool seek(int64_t offset) override;
  size_t read(void* buffer, size_t size) override;
  size_t write(const void* buffer, size_t size) override;
  size_t pread(void* buffer, size_t size, int64_t offset) override;
  size_t pwrite(const void* buffer, size_t size, int64_t offset) override;
  size_t size() const override;
  void flush() const override;

  // Writes out what is still held back; then 0 when every byte reached the file, or the
  // errno of the first write that did not.
  int finish();

 private:
  // Small writes (some writers write a byte at a time) are gathered here and written in one go.
  void flushLocked() const;
  void writeAt(const void* buffer, size_t size, int64_t offset) const;

  int fd_;
  mutable std::mutex mutex_;
  mutable std::vector<char> pending_;  // bytes for the file from pendingOffset_ on
  mutable int64_t pendingOffset_ = 0;
  mutable std::atomic<int> firstError_{0};
};

}  // namespace tesselon
