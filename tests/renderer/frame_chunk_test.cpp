// Parts of frame lists: whatever the list and the number of parts, the parts taken one after
// another are the list itself, each frame in exactly one part, and the parts differ in size
// by one frame at most; the Slurm form reads the array task's variables.
#include "renderer/command/frame_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tesselon {
namespace {

std::vector<int64_t> framesIn(const FrameList& list) {
  std::vector<int64_t> frames;
  for (int64_t i = 0; i < list.count(); ++i) frames.push_back(list.frameAt(i));
  return frames;
}

TEST(FrameChunk, EveryFrameFallsInExactlyOnePartOfNearlyEqualSize) {
  const char* lists[] = {"1-48",  "7",       "0-10x5",      "1-48x2",          "1-10,20,30-40x2",
                         "10-20,1-5", "1-5,0", "3-4x10,100", "0-2147483647x1000000", "5,1,9,2,8"};
  const int64_t partCounts[] = {1, 2, 3, 5, 6, 7, 8, 48, 49, 100};
  for (const char* text : lists) {
    const Expected<FrameList> list = parseFrameList(text);
    ASSERT_TRUE(list) << text;
    const std::vector<int64_t> whole = framesIn(list.value());
    for (const int64_t parts : partCounts) {
      std::vector<int64_t> joined;
      int64_t smallest = INT64_MAX, largest = 0;
      for (int64_t k = 0; k < parts; ++k) {
        const std::optional<FrameList> part = chunkOf(list.value(), FrameChunk{k, parts});
        const std::vector<int64_t> frames = part ? framesIn(*part) : std::vector<int64_t>{};
        if (part) {
          EXPECT_EQ(part->latest(), *std::max_element(frames.begin(), frames.end())) << text;
        }
        joined.insert(joined.end(), frames.begin(), frames.end());
        smallest = std::min<int64_t>(smallest, int64_t(frames.size()));
        largest = std::max<int64_t>(largest, int64_t(frames.size()));
      }
      EXPECT_EQ(joined, whole) << text << " in " << parts << " parts";
      EXPECT_LE(largest - smallest, 1) << text << " in " << parts << " parts";
    }
  }
}

TEST(FrameChunk, ReadsKOfNAndTheSlurmArrayTask) {
  using Environment = std::map<std::string, std::string>;
  struct Case {
    const char* text;
    Environment environment;
    int64_t index, count;  // index from 0; count 0: refused, with error naming the fault
    const char* error;
  };
  const Environment array18{{"SLURM_ARRAY_TASK_ID", "3"},
                            {"SLURM_ARRAY_TASK_MIN", "1"},
                            {"SLURM_ARRAY_TASK_MAX", "8"},
                            {"SLURM_ARRAY_TASK_COUNT", "8"}};
  const Case cases[] = {
      {"1/1", {}, 0, 1, ""},
      {"3/8", {}, 2, 8, ""},
      {"8/8", {}, 7, 8, ""},
      {"0/8", {}, 0, 0, "--chunk \"0/8\": the part"},
      {"9/8", {}, 0, 0, "--chunk \"9/8\": the part"},
      {"1/0", {}, 0, 0, "the number of parts"},
      {"3", {}, 0, 0, "expected K/N"},
      {"3/8/2", {}, 0, 0, "the number of parts"},
      {" 3/8", {}, 0, 0, "the part"},
      {"SLURM", {}, 0, 0, "expected K/N"},
      {"slurm", array18, 2, 8, ""},
      // An array numbered from 0, and one throttled to a few tasks at a time (%2): the
      // variables are the same.
      {"slurm",
       {{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_MIN", "0"}, {"SLURM_ARRAY_TASK_MAX", "5"},
        {"SLURM_ARRAY_TASK_COUNT", "6"}},
       0, 6, ""},
      {"slurm", {}, 0, 0, "SLURM_ARRAY_TASK_ID is not set"},
      {"slurm",
       {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_MAX", "8"}},
       0, 0, "SLURM_ARRAY_TASK_COUNT is not set"},
      // --array=1-9:2 gives five tasks whose ids do not number the parts.
      {"slurm",
       {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_MAX", "9"},
        {"SLURM_ARRAY_TASK_COUNT", "5"}},
       0, 0, "not consecutive"},
      // A task id outside its array's range is named as such, not as gaps in the ids.
      {"slurm",
       {{"SLURM_ARRAY_TASK_ID", "5"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_MAX", "3"},
        {"SLURM_ARRAY_TASK_COUNT", "3"}},
       0, 0, "the task id 5 (SLURM_ARRAY_TASK_ID) lies outside the array's task ids 1 to 3"},
      {"slurm",
       {{"SLURM_ARRAY_TASK_ID", "0"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_MAX", "3"},
        {"SLURM_ARRAY_TASK_COUNT", "3"}},
       0, 0, "the task id 0 (SLURM_ARRAY_TASK_ID) lies outside"},
      {"slurm",
       {{"SLURM_ARRAY_TASK_ID", "x"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_MAX", "8"},
        {"SLURM_ARRAY_TASK_COUNT", "8"}},
       0, 0, "SLURM_ARRAY_TASK_ID"},
  };
  for (const Case& c : cases) {
    const auto lookup = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    const Expected<FrameChunk> chunk = parseFrameChunk(c.text, lookup);
    if (c.count == 0) {
      ASSERT_FALSE(chunk) << c.text;
      EXPECT_NE(chunk.error().find(c.error), std::string::npos) << chunk.error();
      continue;
    }
    ASSERT_TRUE(chunk) << c.text << ": " << chunk.error();
    EXPECT_EQ(chunk.value().index, c.index) << c.text;
    EXPECT_EQ(chunk.value().count, c.count) << c.text;
  }
}

}  // namespace
}  // namespace tesselon
