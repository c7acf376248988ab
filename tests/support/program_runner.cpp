/*
 * Starts programs without a shell and collects their exit codes and output. Output goes to
 * temporary files, not to pipes read by the parent, so a program that writes a lot to both streams
 * never blocks on a reader; the files are read after the exit and then unlinked. RunningProgram
 * handles one child, by posix_spawn or, where limits or an input file are asked for, by fork and
 * exec. runPipeline starts all its stages before it waits for the first.
 */
#include "tests/support/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tesselon::testing {
namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// posix_spawn cannot set a limit: the child is forked and sets it itself, calling only what
// is safe between fork and exec.
pid_t forkWithSetup(const std::string& path, char* const* argv, int outFd, int errFd, const ChildSetup& setup) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(127);
  ::close(0);
  // open takes the lowest free descriptor, which is 0 after the close above; any other result
  // means the input is not on stdin.
  if (!setup.input.empty() && ::open(setup.input.c_str(), O_RDONLY) != 0) ::_exit(127);
  if (setup.memoryLimit) {
    // Soft and hard limit are both set, and they stay in force across exec.
    const struct rlimit limit = {rlim_t(*setup.memoryLimit), rlim_t(*setup.memoryLimit)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
  }
  if (setup.fileSizeLimit) {
    const struct rlimit limit = {rlim_t(*setup.fileSizeLimit), rlim_t(*setup.fileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
  }
  if (setup.ignoreFileSizeSignal) {
    struct sigaction ignore {};
    // An ignored signal stays ignored after exec, whereas a handler would be reset to the default.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  }
  ::execve(path.c_str(), argv, environ);
  ::_exit(127);
}

}  // namespace

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& arguments,
                               const ChildSetup& setup) {
  char outName[] = "/tmp/tesselon-run-out-XXXXXX";
  char errName[] = "/tmp/tesselon-run-err-XXXXXX";
  // mkstemp writes the final name into the array, so the names are stored only afterwards.
  outFd_ = ::mkstemp(outName);
  errFd_ = ::mkstemp(errName);
  outName_ = outName;
  errName_ = errName;
  if (outFd_ < 0 || errFd_ < 0) throw std::runtime_error("cannot create capture files");

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  // argv borrows the strings' memory; path and arguments outlive the spawn, and the null pointer
  // ends the list.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int spawned = 0;
  if (setup.fileSizeLimit || setup.ignoreFileSizeSignal || setup.memoryLimit || !setup.input.empty()) {
    pid_ = forkWithSetup(path, argv.data(), outFd_, errFd_, setup);
    // Only a failed fork counts here. If the child's setup or execve fails, it shows later as exit
    // code 127.
    spawned = pid_ < 0 ? errno : 0;
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd_, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd_, 2);
    posix_spawn_file_actions_addclose(&actions, 0);
    spawned = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
  }
  // The destructor does not run when a constructor throws, so the files are closed and removed
  // here.
  if (spawned != 0) {
    ::close(outFd_);
    ::close(errFd_);
    ::unlink(outName_.c_str());
    ::unlink(errName_.c_str());
    throw std::runtime_error("cannot start " + path);
  }
}

RunningProgram::~RunningProgram() {
  // Killed first, so that the wait in finish() ends soon; the wait also keeps a zombie from
  // staying behind.
  if (!finished_) {
    ::kill(pid_, SIGKILL);
    (void)finish();
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
  ::unlink(outName_.c_str());
  ::unlink(errName_.c_str());
}

// To be called once: the wait reaps the child, and no second exit status can be had.
ProgramResult RunningProgram::finish() {
  ProgramResult result;
  int status = 0;
  struct rusage usage {};
  // Tried again when a signal interrupts the wait.
  while (::wait4(pid_, &status, 0, &usage) < 0) {
  }
  // From here on the pid may belong to another process, so the destructor must not signal it.
  finished_ = true;
  result.peakResidentKilobytes = usage.ru_maxrss;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = slurp(outName_);
  result.err = slurp(errName_);
  return result;
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const ChildSetup& setup) {
  RunningProgram program(path, arguments, setup);
  return program.finish();
}

// Needs at least one command, since the last result receives the captured output.
std::vector<ProgramResult> runPipeline(const std::vector<Command>& commands, const std::string& input) {
  struct Stage {
    // Stays -1 for a stage that never started, which the wait loop skips.
    pid_t pid = -1;
    std::string errName;
    int errFd = -1;
  };
  std::vector<Stage> stages(commands.size());
  char outName[] = "/tmp/tesselon-pipe-out-XXXXXX";
  const int outFd = ::mkstemp(outName);
  if (outFd < 0) throw std::runtime_error("cannot create capture files");
  // Close-on-exec keeps the parent's pipe ends out of the children; the copies made by dup2 do not
  // carry the flag. A stray write end in some child would keep a reader from seeing the end of its
  // input.
  int previous = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY | O_CLOEXEC);
  if (previous < 0) throw std::runtime_error("cannot open " + input);
  std::string failure;
  for (std::size_t i = 0; i < commands.size() && failure.empty(); ++i) {
    char errName[] = "/tmp/tesselon-pipe-err-XXXXXX";
    stages[i].errFd = ::mkstemp(errName);
    stages[i].errName = errName;
    int ends[2] = {-1, -1};
    const bool last = i + 1 == commands.size();
    if (!last && ::pipe2(ends, O_CLOEXEC) != 0) {
      failure = "cannot make a pipe";
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, previous, 0);
    posix_spawn_file_actions_adddup2(&actions, last ? outFd : ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, stages[i].errFd, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(commands[i].path.c_str()));
    for (const std::string& a : commands[i].arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawnp(&stages[i].pid, commands[i].path.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      stages[i].pid = -1;
      failure = "cannot start " + commands[i].path;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(previous);
    previous = -1;
    // The parent drops its write end, or the next stage would never see end of file. With three
    // commands, stages 0 and 1 make pipes and stage 2 writes to outFd.
    if (!last) {
      ::close(ends[1]);
      previous = ends[0];
    }
  }
  if (previous >= 0) ::close(previous);
  std::vector<ProgramResult> results(commands.size());
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (stages[i].pid > 0) {
      // After a failed start the stages already running are killed, so the waits below cannot hang
      // on them.
      if (!failure.empty()) ::kill(stages[i].pid, SIGKILL);
      int status = 0;
      while (::waitpid(stages[i].pid, &status, 0) < 0) {
      }
      results[i].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (stages[i].errFd >= 0) {
      ::close(stages[i].errFd);
      results[i].err = slurp(stages[i].errName);
      ::unlink(stages[i].errName.c_str());
    }
  }
  ::close(outFd);
  results.back().out = slurp(outName);
  ::unlink(outName);
  // Thrown only now, when every started stage is reaped and the capture files are gone.
  if (!failure.empty()) throw std::runtime_error(failure);
  return results;
}

}  // namespace tesselon::testing
