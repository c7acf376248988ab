// tesselon-render under the signals and streams its parent set up: a signal the parent ignores
// (nohup, trap '' INT) stays ignored, and a closed pipe on standard error (2>&1 | head) costs
// the messages only, never a frame or a temporary file left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "image_io/sibling_temp_file.h"
#include "tests/support/image_fixtures.h"
#include "tests/renderer/render_command_support.h"

extern char** environ;

namespace tesselon::testing {
namespace {

namespace fs = std::filesystem;

// Frames of the built-in pattern at 16 bits with the slowest compression take long enough to
// write for a signal to arrive while one is written.
std::vector<std::string> slowFrames(const ScratchFolder& folder) {
  return {"-o", (folder / "out.####.png").string(), "--frames", "1-3", "--depth", "16", "--compression", "zip:9"};
}

// The name of a temporary file of the renderer's in the folder, if there is one.
std::optional<std::string> tempFileIn(const fs::path& folder) {
  for (const std::string& name : folderEntries(folder)) {
    if (tempFileTarget(name)) return name;
  }
  return std::nullopt;
}

bool waitForTempFile(const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (tempFileIn(folder)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}
bool waitForTempFile(const ScratchFolder& folder) { return waitForTempFile(folder.path()); }

const std::vector<std::string> kThreeFrames = {"out.0001.png", "out.0002.png", "out.0003.png"};

struct IgnoredSignal {
  const char* name;  // as trap names it
  int number;
};

// Started by a shell that ignores the signal, as nohup and trap '' do; the signal then
// arrives while a frame is written, and the render goes on to its end.
TEST(RenderCommandSignals, ASignalTheParentIgnoresStaysIgnored) {
  for (const IgnoredSignal s : {IgnoredSignal{"HUP", SIGHUP}, IgnoredSignal{"INT", SIGINT}, IgnoredSignal{"TERM", SIGTERM}}) {
    SCOPED_TRACE(s.name);
    ScratchFolder folder;
    std::vector<std::string> arguments = {"-c", std::string("trap '' ") + s.name + "; exec \"$0\" \"$@\"", kRendererPath};
    for (const std::string& a : slowFrames(folder)) arguments.push_back(a);
    RunningProgram render("/bin/sh", arguments);
    ASSERT_TRUE(waitForTempFile(folder)) << "no temporary file appeared";
    ASSERT_EQ(::kill(render.pid(), s.number), 0);
    const ProgramResult result = render.finish();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(folder.entries(), kThreeFrames);
  }
  // Not ignored, the same signal stops it as before, leaving no temporary file.
  ScratchFolder folder;
  RunningProgram render(kRendererPath, slowFrames(folder));
  ASSERT_TRUE(waitForTempFile(folder)) << "no temporary file appeared";
  ASSERT_EQ(::kill(render.pid(), SIGHUP), 0);
  EXPECT_EQ(render.finish().exitCode, 128 + SIGHUP);
  for (const std::string& name : folder.entries()) EXPECT_FALSE(tempFileTarget(name)) << name;
}

// Standard error a pipe whose reader has gone, as after `2>&1 | head -3`: every message fails
// with EPIPE, and the frames are rendered and written all the same.
TEST(RenderCommandSignals, AClosedPipeOnStandardErrorCostsOnlyTheMessages) {
  for (const char* shown : {"--verbose", "--progress"}) {
    SCOPED_TRACE(shown);
    ScratchFolder folder;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);  // no reader: a write gets EPIPE, and SIGPIPE unless it is ignored
    std::vector<std::string> arguments = {kRendererPath, "-o", (folder / "out.####.png").string(), "--frames", "1-3",
                                          "--render-scale", "1/8", shown};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, kRendererPath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> expected = kThreeFrames;
    expected.push_back("stdout.txt");
    EXPECT_EQ(folder.entries(), expected);
  }
}

// Every thread of the process in the stopped state (after SIGSTOP), as /proc shows them.
bool waitUntilStopped(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    bool all = true;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
      std::ifstream stat(task.path() / "stat");
      const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const std::size_t close = text.rfind(')');
      all = all && close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'T' || text[close + 2] == 't');
    }
    if (all && !ec) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// The output folder renamed while a frame's temporary file is in it (the renderer held
// stopped meanwhile, so that the file is there for certain): the file is made, renamed and
// removed through a handle on the folder, so the folder under its new name is left without
// one, whether the render is then stopped by SIGTERM, or goes on, puts that frame in the
// renamed folder and fails at the next, whose folder is gone.
TEST(RenderCommandSignals, AnOutputFolderMovedAwayIsLeftWithoutTemporaryFiles) {
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "stopped by SIGTERM" : "going on");
    ScratchFolder scratch;
    const fs::path out = scratch / "out", moved = scratch / "moved";
    fs::create_directory(out);
    RunningProgram render(kRendererPath, {"-o", (out / "f.####.png").string(), "--frames", "1-40", "--depth", "16",
                                          "--compression", "zip:9"});
    std::optional<std::string> frame;  // the output whose temporary file was caught
    while (!frame) {
      ASSERT_TRUE(waitForTempFile(out)) << "no temporary file appeared";
      ASSERT_EQ(::kill(render.pid(), SIGSTOP), 0);
      ASSERT_TRUE(waitUntilStopped(render.pid()));
      if (const std::optional<std::string> temp = tempFileIn(out)) frame = tempFileTarget(*temp);
      if (frame == "f.0040.png") frame.reset();  // the last frame: nothing would come after it
      if (!frame) {
        ASSERT_EQ(::kill(render.pid(), SIGCONT), 0);
      }
    }
    fs::rename(out, moved);
    if (stopped) {
      ASSERT_EQ(::kill(render.pid(), SIGTERM), 0);
    }
    ASSERT_EQ(::kill(render.pid(), SIGCONT), 0);
    const ProgramResult result = render.finish();
    for (const std::string& name : folderEntries(moved)) EXPECT_FALSE(tempFileTarget(name)) << name;
    EXPECT_FALSE(fs::exists(out));
    if (stopped) {
      EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.err;
      EXPECT_FALSE(fs::exists(moved / *frame)) << *frame;
    } else {
      EXPECT_EQ(result.exitCode, 1) << result.err;
      EXPECT_NE(result.err.find("the folder " + out.string() + " does not exist"), std::string::npos) << result.err;
      EXPECT_TRUE(fs::exists(moved / *frame)) << *frame;
    }
  }
}

// The processes the renderer started (its threads' children, from /proc).
std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
    std::ifstream list(task.path() / "children");
    for (pid_t pid = 0; list >> pid;) children.push_back(pid);
  }
  return children;
}

// The program's name as /proc shows it ("ffmpeg" once the decoder has started it).
std::string commandOf(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// SIGTERM to the renderer alone while ffmpeg decodes its movie: the decoder ends with it, killed
// by it, not later, when it next writes to a pipe nobody reads. This test's process takes in the
// renderer's orphans (a child subreaper), so that it reads how each decoder ended rather than
// guessing from how soon it is gone.
TEST(RenderCommandSignals, TheMovieDecoderEndsWithTheRenderer) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  ScratchFolder folder;
  const std::string movie = (folder / "long.mp4").string();
  const ProgramResult made = runProgram(TESSELON_FFMPEG, {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                                          "testsrc2=size=1280x720:rate=30", "-frames:v", "300", "-c:v",
                                                          "mpeg4", "-q:v", "2", movie});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  RunningProgram render(kRendererPath, {movie, "-o", (folder / "out.####.png").string(), "--frames", "0-299",
                                        "--depth", "16", "--compression", "zip:9"});
  std::vector<pid_t> decoders;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The first decoder counts the frames, writing nothing for long stretches: one that is not
  // stopped goes on until it next writes. It is taken once it runs ffmpeg, when the renderer has
  // its process id.
  while (std::chrono::steady_clock::now() < deadline) {
    decoders = childrenOf(render.pid());
    if (!decoders.empty() && commandOf(decoders.front()) == "ffmpeg") break;
    decoders.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the decoder's start
  ASSERT_FALSE(decoders.empty()) << "no decoder was seen";
  ASSERT_EQ(::kill(render.pid(), SIGTERM), 0);
  EXPECT_EQ(render.finish().exitCode, 128 + SIGTERM);
  for (const pid_t decoder : decoders) {
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(decoder, &status, 0)) < 0 && errno == EINTR) {
    }
    // ECHILD: the renderer reaped it itself, so it ended before the renderer did.
    if (reaped < 0 && errno == ECHILD) continue;
    ASSERT_EQ(reaped, decoder) << std::strerror(errno);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "decoder " << decoder << " outlived the renderer: it ended with status " << status;
  }
}

}  // namespace
}  // namespace tesselon::testing
