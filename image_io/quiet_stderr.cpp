#include "image_io/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSELON_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TESSELON_SANITIZED 1
#endif
#endif
#ifdef TESSELON_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace tesselon {
namespace {

// A sanitizer's report of a fault inside a library goes to the real stderr, never to the
// silenced one: it is the one message that must not be lost.
void sendSanitizerReportsTo([[maybe_unused]] int fd) {
#ifdef TESSELON_SANITIZED
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
#endif
}

}  // namespace

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;  // nothing to send it to: leave stderr as it is
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ >= 0) {
    sendSanitizerReportsTo(saved_);
    ::dup2(null, STDERR_FILENO);
  }
  ::close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  sendSanitizerReportsTo(STDERR_FILENO);
  ::close(saved_);
}

}  // namespace tesselon
