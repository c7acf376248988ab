#pragma once
// A file in memory (memfd) with a name that any library can open, for image writers that
// open their file by name and so cannot be handed a checked descriptor: they write here,
// where only memory runs out, and the result is then copied into the real file with every
// write checked.
#include <string>
#include <utility>

#include "image_io/expected.h"

namespace tesselon {

class MemoryFile {
 public:
  // Errors read "reason" (the system has no memory files, or no /proc to name them by).
  static Expected<MemoryFile> create();

  MemoryFile(MemoryFile&& other) noexcept;
  MemoryFile& operator=(MemoryFile&&) = delete;
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile();

  // "/proc/self/fd/N": opening it opens this file.
  const std::string& name() const { return name_; }
  // The file open for reading and writing, for a writer that takes a descriptor.
  int descriptor() const { return fd_; }

  // Whether writes to it may have failed unseen: only memory runs out here, and the
  // process's file-size limit (ulimit -f), which applies to files in memory too. Then the
  // caller checks the content (a writer that lost writes past the limit wrote a file cut
  // short somewhere below it).
  static bool underFileSizeLimit();

  // Copies the whole file into fd from its start; 0 when every byte arrived, the errno of
  // the first failure otherwise (EFBIG past the file-size limit). A file exactly as large as
  // the limit may have been cut short there: the caller reads it back first.
  int copyTo(int fd) const;

 private:
  MemoryFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  int fd_;
  std::string name_;
};

}  // namespace tesselon
