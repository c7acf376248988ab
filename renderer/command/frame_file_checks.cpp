/*
 * Checks a whole job's files up front: outputs against their folders, the job's inputs and the
 * rules for replacing files, and input frames for being there and, on request, for readable
 * headers. Both checks walk the frame list and ask a FolderListings about the names, so that a
 * name its folder does not hold costs no further lookup. The output check stops at the first
 * fault, while the input check gathers its faults into one message.
 */
#include "renderer/command/frame_file_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "renderer/command/folder_listing.h"
#include "image_io/image_reader.h"
#include "image_io/output_target.h"
#include "image_io/quiet_stderr.h"

namespace tesselon {
namespace {

// The folder that will hold the output must exist and take new files.
Status checkOutputFolder(const std::string& target, const std::filesystem::path& folder) {
  // The overload with an error code is used so that a failed lookup comes back as a Status and not
  // as an exception.
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (!std::filesystem::exists(status)) return fail(target + ": folder " + folder.string() + " does not exist");
  if (!std::filesystem::is_directory(status)) return fail(target + ": " + folder.string() + " is not a folder");
  // Creating or renaming an entry in a folder takes both write and search permission on it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return fail(target + ": folder " + folder.string() + " is not writable");
  }
  return success();
}

// A bare name such as frame.png has an empty parent path, which cannot be looked up; "." stands
// for the current folder instead.
std::filesystem::path folderOf(const std::string& file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// The frames an input sequence names, each once, in list order.
std::vector<std::string> inputFrames(const RenderJob& job) {
  std::vector<std::string> names;
  std::set<int64_t> seen;
  for (int64_t i = 0; i < job.frames.count(); ++i) {
    const int64_t frame = job.frames.frameAt(i);
    if (seen.insert(frame).second) names.push_back(job.input->expand(frame));
  }
  return names;
}

// An input without a frame field is one file shared by all frames, and raw input is a stream, so
// neither has frames to check one by one.
bool isSequence(const RenderJob& job) { return job.input && job.input->hasFrameField() && !job.rawInput; }

}  // namespace

Status checkOutputFiles(const RenderJob& job) {
  if (job.outputToStdout) return success();
  FolderListings listings;
  std::map<std::filesystem::path, Status> folders;  // each folder checked once
  std::vector<std::pair<std::string, OutputTarget>> existing;
  for (int64_t i = 0; i < job.frames.count(); ++i) {
    const std::string target = job.output.expand(job.frames.frameAt(i));
    const std::filesystem::path folder = folderOf(target);
    auto checked = folders.find(folder);
    // The result is kept under the folder, so a thousand outputs in one folder check it once; a
    // failure names the first output that led there.
    if (checked == folders.end()) checked = folders.emplace(folder, checkOutputFolder(target, folder)).first;
    if (!checked->second) return checked->second;
    // A name the folder does not hold is a new file: nothing to compare or to replace.
    if (listings.of(target) == Presence::Absent) continue;
    Expected<OutputTarget> resolved = resolveOutputTarget(target);
    if (!resolved) return Failure{resolved.error()};
    // Presence::Unknown also gets this far and says nothing about the file, so the resolved target
    // decides whether there is something to replace.
    if (resolved.value().exists) existing.emplace_back(target, resolved.value());
  }
  if (existing.empty()) return success();

  // Files are compared by device and inode, not by name, so that two different paths to one file
  // still match.
  std::set<std::pair<dev_t, ino_t>> inputs;
  auto keep = [&](const std::string& name) {
    if (const auto id = identityOf(name)) inputs.insert({id->device, id->inode});
  };
  if (isSequence(job)) {
    for (const std::string& name : inputFrames(job)) {
      if (listings.of(name) != Presence::Absent) keep(name);
    }
  } else if (job.input && !job.rawInput) {
    // This input has no frame field, so expanding the first frame gives the one file that every
    // frame reads.
    keep(job.input->expand(job.frames.first()));
  }
  for (const auto& [target, t] : existing) {
    // Tested before the replace rules, so that permission to overwrite does not extend to the
    // render's own input.
    if (inputs.count({t.identity.device, t.identity.inode}) > 0) {
      return fail(target + ": is also an input of this render (write the output to another file)");
    }
    if (Status replaceable = checkReplaceable(t, target, job.write.replace); !replaceable) return replaceable;
  }
  return success();
}

Status checkInputFrames(const RenderJob& job, bool readHeaders) {
  if (!isSequence(job)) return success();
  // A long list of faults is shown in part: the first of them say what is wrong.
  constexpr std::size_t kShown = 20;
  FolderListings listings;
  std::vector<std::string> faults;
  std::size_t faulty = 0;
  const std::vector<std::string> names = inputFrames(job);
  for (const std::string& name : names) {
    std::string fault;
    const Presence presence = listings.of(name);
    // Filled only when the folder could not be listed: a folder may refuse listing and still let a
    // file be found by its name, so stat decides.
    struct stat info {};
    if (presence == Presence::Absent || (presence == Presence::Unknown && ::stat(name.c_str(), &info) != 0)) {
      fault = name + ": no such file";
    } else if (readHeaders) {
      const QuietStderr quiet;
      Expected<ImageHeader> header = readImageHeader(name, ImageReadOptions{job.maxPixels, std::nullopt, kMaxPixelsOption});
      if (!header) fault = header.error();
    }
    if (fault.empty()) continue;
    // Every fault is counted but only the first kShown are kept: with 25 faults the message has 20
    // lines, then "... and 5 more".
    if (++faulty <= kShown) faults.push_back(fault);
  }
  if (faulty == 0) return success();
  std::string message;
  for (const std::string& fault : faults) message += fault + "\n";
  if (faulty > kShown) message += "... and " + std::to_string(faulty - kShown) + " more\n";
  message += job.input->text() + ": " + std::to_string(faulty) + " of the " + std::to_string(names.size()) +
             " input frames " + (readHeaders ? "are missing or cannot be read" : "are missing") +
             "; nothing was rendered";
  return fail(message);
}

}  // namespace tesselon
