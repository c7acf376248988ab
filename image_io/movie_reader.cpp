#include "image_io/movie_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image_io/sibling_temp_file.h"

extern char** environ;

namespace tesselon {
namespace {

// The name ffmpeg and ffprobe are given for a file: through the file protocol, so that a name
// such as "concat:a.mkv" or "http:x.ts" is a file in the folder, never a protocol.
std::string ffmpegInputName(const std::filesystem::path& path) { return "file:" + path.string(); }

// The last line the decoder wrote, trimmed.
std::string lastLine(std::FILE* messages) {
  if (messages == nullptr) return {};
  std::rewind(messages);
  std::string text, line;
  char chunk[512];
  while (std::fgets(chunk, sizeof chunk, messages) != nullptr) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty()) text = line;
      line.clear();
    }
  }
  if (!line.empty()) text = line;
  return text;
}

// "[h264 @ 0x55d0c0a3e4c0] error while decoding MB 4 0" as "h264: error while decoding MB 4 0":
// the address differs from run to run and says nothing to a user.
std::string withoutAddress(const std::string& line) {
  const std::size_t at = line.find(" @ 0x"), close = line.find("] ");
  if (line.empty() || line.front() != '[' || at == std::string::npos || close == std::string::npos || at > close) {
    return line;
  }
  return line.substr(1, at - 1) + ": " + line.substr(close + 2);
}

// The decoder's lines, trimmed, without empty ones.
std::vector<std::string> linesOf(std::FILE* messages) {
  std::vector<std::string> lines;
  if (messages == nullptr) return lines;
  std::rewind(messages);
  std::string line;
  char chunk[512];
  while (std::fgets(chunk, sizeof chunk, messages) != nullptr) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty()) lines.push_back(withoutAddress(line));
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(withoutAddress(line));
  return lines;
}

// Starts arguments[0] (ffmpeg or ffprobe, found on PATH) with standard input empty, standard
// output into out and standard error into messages (when there is one); 0 or the errno of the
// failure.
int spawnFfmpeg(std::vector<std::string> arguments, int out, std::FILE* messages, pid_t& pid) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (messages != nullptr) posix_spawn_file_actions_adddup2(&actions, ::fileno(messages), STDERR_FILENO);
  // The decoder starts with the signals as a new program has them: SIGPIPE may be ignored here.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

std::string needsFfmpeg(const std::filesystem::path& path, int spawned, const char* program = "ffmpeg") {
  return path.string() + ": reading a movie needs the " + program + " program" +
         (spawned == ENOENT ? std::string(", which is not on PATH") : " (" + std::string(std::strerror(spawned)) + ")");
}

// Runs the program to its end; its standard output, or the errno of a failure to start it.
struct Finished {
  int spawned = 0;
  int status = 0;
  std::string out;
  std::vector<std::string> messages;
};
Finished runToEnd(const std::vector<std::string>& arguments) {
  Finished finished;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    finished.spawned = errno;
    return finished;
  }
  std::FILE* messages = std::tmpfile();
  pid_t pid = -1;
  finished.spawned = spawnFfmpeg(arguments, ends[1], messages, pid);
  ::close(ends[1]);
  if (finished.spawned != 0) {
    ::close(ends[0]);
    if (messages != nullptr) std::fclose(messages);
    return finished;
  }
  const int watched = stopOnInterrupt(pid);
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    finished.out.append(chunk, std::size_t(n));
  }
  ::close(ends[0]);
  while (::waitpid(pid, &finished.status, 0) < 0 && errno == EINTR) {
  }
  forgetOnInterrupt(watched);
  finished.messages = linesOf(messages);
  if (messages != nullptr) std::fclose(messages);
  return finished;
}

// The value of "key=" in a line of ffprobe's compact output ("stream|width=64|height=48|..."),
// empty when the line has none.
std::string compactValue(const std::string& line, const std::string& key) {
  const std::string wanted = "|" + key + "=";
  const std::size_t at = line.find(wanted);
  if (at == std::string::npos) return {};
  const std::size_t from = at + wanted.size();
  return line.substr(from, line.find('|', from) - from);
}

std::vector<std::string> linesOfText(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace

Expected<MovieDecodeCheck> checkMovieDecode(const std::filesystem::path& path, int64_t frames) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail(path.string() + ": cannot start ffmpeg (" + std::strerror(errno) + ")");
  std::FILE* messages = std::tmpfile();
  // Decoded as the render decodes them, into ffmpeg's null output; -progress tells the count.
  const std::vector<std::string> arguments{
      "ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", "error", "-noautorotate",
      "-i", ffmpegInputName(path), "-map", "0:v:0", "-fps_mode", "passthrough", "-frames:v", std::to_string(frames),
      "-progress", "pipe:1", "-f", "null", "-"};
  pid_t pid = -1;
  const int spawned = spawnFfmpeg(arguments, ends[1], messages, pid);
  ::close(ends[1]);
  const int watched = spawned == 0 ? stopOnInterrupt(pid) : -1;
  if (spawned != 0) {
    ::close(ends[0]);
    if (messages != nullptr) std::fclose(messages);
    return fail(needsFfmpeg(path, spawned));
  }
  std::string progress;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    progress.append(chunk, std::size_t(n));
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  forgetOnInterrupt(watched);
  MovieDecodeCheck check;
  check.messages = linesOf(messages);
  if (messages != nullptr) std::fclose(messages);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    const std::string said = check.messages.empty() ? "" : " (" + check.messages.back() + ")";
    return fail(path.string() + ": ffmpeg cannot decode the movie" + said);
  }
  // The last "frame=N" of the progress report is the count.
  for (std::size_t at = progress.find("frame="); at != std::string::npos; at = progress.find("frame=", at + 1)) {
    if (at != 0 && progress[at - 1] != '\n') continue;
    check.frames = std::strtoll(progress.c_str() + at + 6, nullptr, 10);
  }
  return check;
}

Expected<MovieStreamHeader> probeMovie(const std::filesystem::path& path) {
  // The first video stream's size and pixel format, and the description of every pixel format
  // (ffprobe has no way to ask for one), from which that format's depth and alpha are read.
  const Finished probed = runToEnd({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=width,height,pix_fmt,nb_frames", "-show_pixel_formats", "-of", "compact",
                                    "-i", ffmpegInputName(path)});
  if (probed.spawned != 0) return fail(needsFfmpeg(path, probed.spawned, "ffprobe"));
  // "file:clip.mkv: Invalid data found when processing input" without the name, said first.
  std::string last = probed.messages.empty() ? "" : probed.messages.back();
  const std::string named = ffmpegInputName(path) + ": ";
  if (last.rfind(named, 0) == 0) last.erase(0, named.size());
  const std::string said = last.empty() ? "" : " (" + last + ")";
  if (!(WIFEXITED(probed.status) && WEXITSTATUS(probed.status) == 0)) {
    return fail(path.string() + ": not a movie that ffmpeg reads, or corrupt" + said);
  }
  const std::vector<std::string> lines = linesOfText(probed.out);
  std::string pixelFormat;
  MovieStreamHeader header;
  for (const std::string& line : lines) {
    if (line.rfind("stream|", 0) != 0) continue;
    header.width = int32_t(std::strtol(compactValue(line, "width").c_str(), nullptr, 10));
    header.height = int32_t(std::strtol(compactValue(line, "height").c_str(), nullptr, 10));
    header.frames = std::strtoll(compactValue(line, "nb_frames").c_str(), nullptr, 10);  // "N/A" reads as 0
    pixelFormat = compactValue(line, "pix_fmt");
    break;
  }
  if (header.width <= 0 || header.height <= 0 || pixelFormat.empty() || pixelFormat == "unknown") {
    return fail(path.string() + ": holds no video stream that ffmpeg reads");
  }
  header.pixelFormat = pixelFormat;
  // A format's line, then one line per component: "component|index=1|bit_depth=10".
  bool inFormat = false, known = false;
  for (const std::string& line : lines) {
    if (line.rfind("pixel_format|", 0) == 0) {
      inFormat = compactValue(line, "name") == pixelFormat;
      if (!inFormat) continue;
      known = true;
      header.alpha = compactValue(line, "flags:alpha") == "1";
    }
    if (!inFormat) continue;
    const std::string bits = compactValue(line, "bit_depth");
    if (!bits.empty()) header.bitDepth = std::max(header.bitDepth, int(std::strtol(bits.c_str(), nullptr, 10)));
  }
  if (!known || header.bitDepth <= 0) {
    return fail(path.string() + ": ffprobe does not describe the movie's pixel format " + pixelFormat);
  }
  return header;
}

MovieReader::MovieReader(std::filesystem::path path, RawVideoLayout layout)
    : path_(std::move(path)), layout_(layout) {}

MovieReader::~MovieReader() { (void)stop(false); }

Status MovieReader::start(int64_t first) {
  const std::string what = path_.string() + ": frame " + std::to_string(first);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return fail(what + ": cannot start ffmpeg (" + std::strerror(errno) + ")");
  messages_ = std::tmpfile();
  std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
                                     // The frames as the stream stores them, as OpenImageIO sizes them.
                                     "-noautorotate", "-i", ffmpegInputName(path_), "-map", "0:v:0",
                                     // Every frame once, none repeated or dropped for a frame rate.
                                     "-fps_mode", "passthrough"};
  if (first > 0) arguments.insert(arguments.end(), {"-vf", "trim=start_frame=" + std::to_string(first)});
  arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", std::string(ffmpegPixelFormat(layout_.depth)), "-"});
  const int spawned = spawnFfmpeg(arguments, ends[1], messages_, pid_);
  ::close(ends[1]);
  if (spawned == 0) watched_ = stopOnInterrupt(pid_);
  if (spawned != 0) {
    ::close(ends[0]);
    pid_ = -1;
    return fail(needsFfmpeg(path_, spawned));
  }
  pipe_ = ends[0];
  // A larger pipe lets the decoder work ahead while a frame renders (the system's limit for an
  // unprivileged process is 1 MiB; a refusal leaves the usual 64 KiB).
  (void)::fcntl(pipe_, F_SETPIPE_SZ, 1 << 20);
  frames_.emplace(pipe_, layout_, path_.string());
  next_ = first;
  return success();
}

MovieReader::Ending MovieReader::stop(bool atEnd) {
  Ending ending;
  if (pid_ > 0) {
    // At the end of its output the decoder is exiting; otherwise closing the pipe ends one
    // that is still writing, and one still reading the file is stopped.
    ::close(pipe_);
    pipe_ = -1;
    if (!atEnd) ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    forgetOnInterrupt(watched_);
    watched_ = -1;
    pid_ = -1;
    ending.failed = atEnd && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ending.said = lastLine(messages_);
  }
  if (messages_ != nullptr) std::fclose(messages_);
  messages_ = nullptr;
  frames_.reset();
  return ending;
}

Failure MovieReader::ended(int64_t frame, const std::string& readError) {
  const std::string what = path_.string() + ": frame " + std::to_string(frame);
  const Ending ending = stop(true);
  const std::string said = ending.said.empty() ? "" : " (" + ending.said + ")";
  if (ending.failed) return fail(what + ": ffmpeg cannot decode the movie" + said);
  if (!readError.empty()) return fail(readError);
  return fail(what + ": the movie ends before this frame" + said);
}

Expected<Image> MovieReader::read(int64_t frame) {
  if (pid_ > 0 && frame < next_) (void)stop(false);
  if (pid_ <= 0) {
    if (Status started = start(frame); !started) return Failure{started.error()};
  }
  for (; next_ < frame; ++next_) {
    Expected<bool> skipped = frames_->skip(next_);
    if (!skipped) return ended(frame, skipped.error());
    if (!skipped.value()) return ended(frame, {});
  }
  Expected<std::optional<Image>> got = frames_->next(frame);
  if (!got) return ended(frame, got.error());
  if (!got.value()) return ended(frame, {});
  ++next_;
  return std::move(*got.value());
}

}  // namespace tesselon
