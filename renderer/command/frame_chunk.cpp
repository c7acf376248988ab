/*
 * Turns the value of --chunk into a zero-based part index with a part count, and cuts that part
 * out of a frame list. The index and count come either from K/N text or from four Slurm variables
 * read through the lookup the caller passes in. Both routes yield a count of at least 1 and an
 * index below it, which chunkOf relies on for its division and does not check again.
 */
#include "renderer/command/frame_chunk.h"

#include <algorithm>
#include <string>
#include <vector>

#include "renderer/command/number_parser.h"

namespace tesselon {
namespace {

constexpr int64_t kMostChunks = INT32_MAX;

Failure chunkFailure(std::string_view text, const std::string& reason) {
  return fail("--chunk " + quoteForMessage(text) + ": " + reason);
}

Expected<int64_t> slurmNumber(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  if (value == nullptr) {
    return fail(std::string("--chunk slurm: ") + name + " is not set (the renderer is not a task of a Slurm job array)");
  }
  // Zero is let through because array task ids may start at 0; a task count of 0 is refused later,
  // by the check for consecutive ids.
  Expected<int64_t> n = parseInteger(value, 0, kMostChunks);
  if (!n) return fail(std::string("--chunk slurm: ") + name + " " + n.error());
  return n.value();
}

Expected<FrameChunk> chunkOfSlurmArray(const EnvironmentLookup& environment) {
  Expected<int64_t> id = slurmNumber(environment, "SLURM_ARRAY_TASK_ID");
  if (!id) return Failure{id.error()};
  Expected<int64_t> min = slurmNumber(environment, "SLURM_ARRAY_TASK_MIN");
  if (!min) return Failure{min.error()};
  Expected<int64_t> max = slurmNumber(environment, "SLURM_ARRAY_TASK_MAX");
  if (!max) return Failure{max.error()};
  Expected<int64_t> count = slurmNumber(environment, "SLURM_ARRAY_TASK_COUNT");
  if (!count) return Failure{count.error()};
  // A task id outside the array's own range: the variables come from different arrays.
  if (max.value() >= min.value() && (id.value() < min.value() || id.value() > max.value())) {
    return fail("--chunk slurm: the task id " + std::to_string(id.value()) + " (SLURM_ARRAY_TASK_ID) lies outside the "
                "array's task ids " + std::to_string(min.value()) + " to " + std::to_string(max.value()) +
                " (SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_MAX)");
  }
  // Task ids with gaps (--array=1-9:2 or 1,4,7) do not number the parts.
  if (count.value() < 1 || max.value() < min.value() || max.value() - min.value() + 1 != count.value()) {
    return fail("--chunk slurm: the array's task ids " + std::to_string(min.value()) + " to " +
                std::to_string(max.value()) + " (" + std::to_string(count.value()) +
                " tasks) are not consecutive; submit the array as --array=FIRST-LAST");
  }
  // For --array=5-8 and task id 7, min is 5 and count is 4, so the index is 2: the third of four
  // parts.
  return FrameChunk{id.value() - min.value(), count.value()};
}

}  // namespace

Expected<FrameChunk> parseFrameChunk(std::string_view text, const EnvironmentLookup& environment) {
  if (text == "slurm") return chunkOfSlurmArray(environment);
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return chunkFailure(text, "expected K/N, such as 3/8, or slurm");
  // The count is read before the part because it is the part's upper limit: 9/8 fails on the part,
  // while 3/8 gives index 2 of 8.
  Expected<int64_t> count = parseInteger(text.substr(slash + 1), 1, kMostChunks);
  if (!count) return chunkFailure(text, "the number of parts " + count.error());
  Expected<int64_t> part = parseInteger(text.substr(0, slash), 1, count.value());
  if (!part) return chunkFailure(text, "the part " + part.error());
  return FrameChunk{part.value() - 1, count.value()};
}

std::optional<FrameList> chunkOf(const FrameList& frames, FrameChunk chunk) {
  // The first (total mod count) parts take one frame more than the others.
  const int64_t total = frames.count();
  // Ten frames in four parts give base 2 and larger 2, so the sizes are 3, 3, 2 and 2. Index 2
  // begins at 2 * 2 + 2 = 6 and ends before 8.
  const int64_t base = total / chunk.count, larger = total % chunk.count;
  const int64_t begin = chunk.index * base + std::min(chunk.index, larger);
  const int64_t end = begin + base + (chunk.index < larger ? 1 : 0);
  std::vector<FrameRange> ranges;
  int64_t offset = 0;  // the position in the list of the range's first frame
  for (const FrameRange& range : frames.ranges()) {
    // Overlaps the part's positions with the range's own, both half-open; a range outside the part
    // gives from >= to and adds nothing.
    const int64_t from = std::max(begin, offset), to = std::min(end, offset + range.count());
    // The step carries over and both ends are frames of the range: positions 1 to 2 of 1-9x2
    // become 3-5x2.
    if (from < to) ranges.push_back(FrameRange{range.frameAt(from - offset), range.frameAt(to - 1 - offset), range.step});
    offset += range.count();
  }
  // With more parts than frames, base is 0 and the later parts have begin equal to end. FrameList
  // must not be built without ranges.
  if (ranges.empty()) return std::nullopt;
  return FrameList(std::move(ranges));
}

}  // namespace tesselon
