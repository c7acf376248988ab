/*
 * Runs a program as a child process and hands back its exit code and what it wrote. The
 * constructor starts the child with its output and error streams sent to two temporary files;
 * finish() waits for it and then reads them. Files, unlike pipes, cannot fill up and stall a child
 * nobody is reading from yet.
 */
#include "tests/renderer/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tesselon::testing {
namespace {

// Opens the file by name for an offset of its own; the descriptor the child inherited shares its
// offset with the child's writes.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

RunningProgram::RunningProgram(const std::string& path, const std::vector<std::string>& arguments) {
  char outName[] = "/tmp/tesselon-run-out-XXXXXX";
  char errName[] = "/tmp/tesselon-run-err-XXXXXX";
  // mkstemp writes the final name into the array, so the names are copied only afterwards.
  outFd_ = ::mkstemp(outName);
  errFd_ = ::mkstemp(errName);
  outName_ = outName;
  errName_ = errName;
  if (outFd_ < 0 || errFd_ < 0) throw std::runtime_error("cannot create capture files");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outFd_, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd_, 2);
  posix_spawn_file_actions_addclose(&actions, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const int spawned = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A constructor that throws gets no destructor call, so files and descriptors are released here.
  if (spawned != 0) {
    ::close(outFd_);
    ::close(errFd_);
    ::unlink(outName_.c_str());
    ::unlink(errName_.c_str());
    throw std::runtime_error("cannot start " + path);
  }
}

RunningProgram::~RunningProgram() {
  // A child not yet waited for is killed first, so the wait ends and leaves no zombie.
  if (!finished_) {
    ::kill(pid_, SIGKILL);
    (void)finish();
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
  ::unlink(outName_.c_str());
  ::unlink(errName_.c_str());
}

ProgramResult RunningProgram::finish() {
  ProgramResult result;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
  }
  finished_ = true;
  // A child ended by a signal has no exit code and reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = slurp(outName_);
  result.err = slurp(errName_);
  return result;
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments) {
  RunningProgram program(path, arguments);
  return program.finish();
}

}  // namespace tesselon::testing
