#pragma once
// A temporary file beside a target file, renamed onto the target once it is complete,
// so that the target is either its old self or the whole new file, never a part.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "image_io/expected.h"

namespace tesselon {

// The part of a temporary file's name that tells it from any other file: a render killed
// outright (kill -9) leaves ".NAME.tesselon-tmp-XXXXXX.EXT" behind.
inline constexpr const char* kTempFileMarker = ".tesselon-tmp-";

// The name of the file that a temporary file of this name was to replace ("out.0007.png" for
// ".out.0007.tesselon-tmp-k3x9qa.png"), in the same folder; none for any other name, so that
// only the renderer's own left-overs are ever taken for them.
std::optional<std::string> tempFileTarget(std::string_view fileName);

// Whether a temporary file is held by a render that is still running (each holds a lock on
// its own until it is committed or removed); one left by a render killed outright is not.
bool isTempFileInUse(const std::filesystem::path& temp);

class SiblingTempFile {
 public:
  // Creates an empty file ".NAME.tesselon-tmp-XXXXXX.EXT" readable by its owner only in the
  // target's folder, kept open for reading and writing and locked (isTempFileInUse). The extension stays last so that writers that go by the name still see
  // the target's format. target is the file itself, not a symbolic link to it.
  // Errors read "TARGET: reason" (folder missing, not a folder, not writable).
  static Expected<SiblingTempFile> create(const std::filesystem::path& target);

  SiblingTempFile(SiblingTempFile&& other) noexcept;
  SiblingTempFile& operator=(SiblingTempFile&&) = delete;
  SiblingTempFile(const SiblingTempFile&) = delete;
  SiblingTempFile& operator=(const SiblingTempFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~SiblingTempFile();

  const std::filesystem::path& path() const { return temp_; }
  // The open file, for writing the content through; closed by commit or the destructor.
  int descriptor() const { return fd_; }

  // Gives the temporary file the permission bits and owner of the file it replaces (a new
  // file the usual bits for the process's umask), flushes it to disk (a failure there, such as
  // a full disk found only now, is an error and the target stays as it was), renames it onto
  // the target and flushes the folder, so that the replacement survives a power cut. All of it
  // happens in the folder the temporary file was made in, held open since: a folder renamed
  // or moved meanwhile gets the file under its new name, and the file is never left behind in
  // it (on a failure, a stop or an exit it is removed there).
  Status commit();

 private:
  SiblingTempFile(std::filesystem::path target, std::string tempName, int folder, int fd, int slot);

  std::filesystem::path target_;
  std::filesystem::path temp_;  // as named when it was made
  std::string tempName_;        // in folder_
  int folder_;                  // the target's folder, held open (O_PATH) while the file is pending
  int fd_;
  int slot_;  // in the list of files removed on an interrupt; -1 when the list was full
  bool pending_ = true;
};

// From here on SIGINT, SIGTERM and SIGHUP remove the temporary files not yet committed and
// end the process with 128 + the signal's number (130 for Ctrl-C, 143 for SIGTERM), unless the
// process was started with the signal ignored, which stays so; an exit() from anywhere (a
// library that ends the process on an error) removes them too. SIGXFSZ and SIGPIPE are
// ignored, so that a write past the file-size limit or into a closed pipe fails with an error
// instead of ending the process where it stands.
// program names the process in the last line it prints then, "PROGRAM: stopped by a signal
// ...", on a line of its own (noteOpenLine).
void removeTempFilesOnInterrupt(const char* program);

// A child process (the movie decoder) that an interrupt stops too, so that it does not
// outlive the process; the slot to forget it by once it has ended, -1 when all are taken.
int stopOnInterrupt(pid_t child);
void forgetOnInterrupt(int slot);

// Whether standard error ends in a line still being drawn (a progress line), which the last
// line of an interrupt then ends first.
void noteOpenLine(bool open);

}  // namespace tesselon
