#include "renderer/command/existing_outputs.h"

#include <cstdint>
#include <map>
#include <set>
#include <system_error>

#include "image_io/image_reader.h"
#include "image_io/output_target.h"
#include "image_io/quiet_stderr.h"
#include "image_io/sibling_temp_file.h"

namespace tesselon {
namespace {

bool isFinishedImage(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return false;
  const QuietStderr quiet;
  // Whatever its size: the limit on inputs does not make a finished output unfinished.
  return readImageHeader(file, ImageReadOptions{UINT64_MAX}).ok();
}

}  // namespace

OutputSurvey surveyOutputs(const FrameList& frames, const SequencePattern& output, bool readHeaders) {
  namespace fs = std::filesystem;
  OutputSurvey survey;
  // Every output by folder and name, so that each folder is listed once whatever the length
  // of the list.
  std::map<fs::path, std::set<std::string>> outputsIn;
  for (int64_t i = 0; i < frames.count(); ++i) {
    const int64_t frame = frames.frameAt(i);
    const fs::path name = output.expand(frame);
    Expected<OutputTarget> target = resolveOutputTarget(name);
    const bool exists = target && target.value().exists;
    if (exists && (!readHeaders || isFinishedImage(target.value().file))) {
      survey.done.push_back(frame);
    } else {
      survey.missing.push_back(frame);
      if (exists) ++survey.unfinished;
    }
    // The temporary file is made beside the file the name leads to.
    const fs::path file = target ? target.value().file : name;
    outputsIn[file.parent_path()].insert(file.filename().string());
  }
  for (const auto& [folder, names] : outputsIn) {
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const std::optional<std::string> target = tempFileTarget(name);
      if (!target || names.count(*target) == 0) continue;
      std::error_code statusError;
      if (!fs::is_regular_file(it->symlink_status(statusError)) || isTempFileInUse(folder / name)) continue;
      survey.leftOvers.push_back(folder / name);
    }
  }
  return survey;
}

// Greedy from the left: the gap after the first frame sets the step, and the run lasts while that
// gap repeats. 1,2,3,9,12 gives 1-3, then 9 and 12 singly, since a pair three apart is not joined.
std::optional<FrameList> framesOf(const std::vector<int64_t>& frames) {
  std::vector<FrameRange> ranges;
  std::size_t i = 0;
  while (i < frames.size()) {
    const int64_t first = frames[i];
    std::size_t end = i + 1;
    // A repeated or falling number gives a step of 0 or less and becomes a range of its own, which
    // keeps the list's order and its duplicates.
    const int64_t step = end < frames.size() ? frames[end] - first : 0;
    if (step > 0) {
      while (end < frames.size() && frames[end] - frames[end - 1] == step) ++end;
    }
    // Two frames apart by more than one read better as a list ("3,9") than as "3-9x6".
    if (step <= 0 || (step > 1 && end - i < 3)) end = i + 1;
    ranges.push_back(FrameRange{first, frames[end - 1], end - i > 1 ? step : 1});
    i = end;
  }
  if (ranges.empty()) return std::nullopt;
  return FrameList(std::move(ranges));
}

std::string frameListText(const FrameList& frames) {
  std::string text;
  for (const FrameRange& range : frames.ranges()) {
    if (!text.empty()) text += ',';
    // The end written is the last frame the range really reaches, found from its count.
    const int64_t last = range.frameAt(range.count() - 1);
    text += std::to_string(range.first);
    if (last != range.first) text += "-" + std::to_string(last);
    if (last != range.first && range.step != 1) text += "x" + std::to_string(range.step);
  }
  return text;
}

}  // namespace tesselon
