#pragma once
// Runs a program to its end with its standard output and error captured, for tests that use
// the built tesselon-render as a user would.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesselon::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when the program did not exit normally (a crash)
  std::string out;
  std::string err;
  long peakResidentKilobytes = 0;  // the most memory the program held at once (ru_maxrss)
};

// What a child process gets besides its arguments.
struct ChildSetup {
  std::optional<uint64_t> fileSizeLimit;  // bytes, set with setrlimit(RLIMIT_FSIZE) as ulimit -f does
  bool ignoreFileSizeSignal = false;      // SIGXFSZ ignored: a write past the limit fails with EFBIG
  std::optional<uint64_t> memoryLimit;    // bytes of address space, set with setrlimit(RLIMIT_AS)
  std::string input;                      // a file read as standard input; empty: stdin closed
};

// A file-size limit, with SIGXFSZ ignored or at its default.
inline ChildSetup fileSizeLimited(uint64_t bytes, bool ignoreSignal) {
  ChildSetup setup;
  setup.fileSizeLimit = bytes;
  setup.ignoreFileSizeSignal = ignoreSignal;
  return setup;
}

// A program started with the arguments (no shell involved), stdin closed or a file, its output and
// error captured; it runs until finish() waits for it.
class RunningProgram {
 public:
  RunningProgram(const std::string& path, const std::vector<std::string>& arguments, const ChildSetup& setup = {});
  ~RunningProgram();  // kills the program if it was not waited for
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  ProgramResult finish();

 private:
  std::string outName_, errName_;
  int outFd_ = -1, errFd_ = -1;
  pid_t pid_ = 0;
  bool finished_ = false;
};

// Runs path with the arguments to its end.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const ChildSetup& setup = {});

struct Command {
  std::string path;  // a name without a slash is looked for on PATH
  std::vector<std::string> arguments;
};

// The programs at once, each one's standard output piped into the next one's standard input,
// as a shell runs a | b | c: the first reads the file named by input (none: an empty input),
// the last one's standard output is captured. One result a program, in order, each with its
// exit code and standard error; out is empty but for the last.
std::vector<ProgramResult> runPipeline(const std::vector<Command>& commands, const std::string& input = "");

}  // namespace tesselon::testing
