#pragma once
// Sends the process's standard error to /dev/null while it lives. Image libraries under
// OpenImageIO (libpng) print their own lines on a corrupt file, before OpenImageIO hands the
// same reason back; the renderer reports it once, in its own words. A sanitizer's report
// still reaches the real stderr. Single-threaded use only:
// the renderer reads files on its main thread while nothing else writes to stderr.
namespace tesselon {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace tesselon
