// What is on disk of a list's outputs: finished outputs (links followed) are done, the rest
// missing; only the renderer's own temporary files beside the list's outputs, not held by a
// running render, are taken for left-overs, by their exact name; lists of frames read back as
// the frames they were.
#include "renderer/command/existing_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image_io/image_writer.h"
#include "image_io/sibling_temp_file.h"
#include "tests/support/image_fixtures.h"

namespace tesselon {
namespace {

namespace fs = std::filesystem;

TEST(TempFileTarget, TakesOnlyTheRenderersOwnNames) {
  struct Case {
    const char* name;
    const char* target;  // empty: not a temporary file of the renderer
  };
  const Case cases[] = {
      {".out.0007.tesselon-tmp-k3x9qa.png", "out.0007.png"},
      {".out.tesselon-tmp-000000.exr", "out.exr"},
      {".noextension.tesselon-tmp-abcdef", "noextension"},
      {".a.tesselon-tmp-b.tesselon-tmp-zzzzzz.tif", "a.tesselon-tmp-b.tif"},  // the marker in the name itself
      {".shot 1 $HOME;'x'.tesselon-tmp-q1w2e3.png", "shot 1 $HOME;'x'.png"},
      {"out.0007.tesselon-tmp-k3x9qa.png", ""},   // not hidden
      {".out.0007.tesselon-tmp-k3x9q.png", ""},   // five letters
      {".out.0007.tesselon-tmp-k3x9qab.png", ""},  // seven
      {".out.0007.tesselon-tmp-K3X9QA.png", ""},  // capitals are never made
      {".out.0007.tesselon-tmp-k3x9qa.png.bak", ""},  // the extension is not last
      {".out.0007.tesselon-tmp-k3x9qa", ""},  // out.0007 has extension .0007, kept last
      {".out.0007.tesselon_tmp_k3x9qa.png", ""},
      {".tesselon-tmp-k3x9qa.png", ""},
      {"..tesselon-tmp-k3x9qa", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> target = tempFileTarget(c.name);
    EXPECT_EQ(target.value_or(""), c.target) << c.name;
  }
}

// A temporary file made for a target is taken for that target's.
TEST(TempFileTarget, RecognisesTheFilesTheRendererMakes) {
  testing::ScratchFolder folder;
  // A name of the longest a folder takes gets a temporary file of a shorter stem.
  const std::string longest = std::string(251, 'n') + ".png";
  Expected<SiblingTempFile> forLongest = SiblingTempFile::create(folder / longest);
  ASSERT_TRUE(forLongest) << forLongest.error();
  EXPECT_LE(forLongest.value().path().filename().string().size(), 255u);
  EXPECT_TRUE(tempFileTarget(forLongest.value().path().filename().string()));
  for (const char* name : {"out.0001.png", "plain", "a b;$c.tif", ".hidden.exr", "x.tesselon-tmp-aaaaaa.png"}) {
    Expected<SiblingTempFile> temp = SiblingTempFile::create(folder / name);
    ASSERT_TRUE(temp) << temp.error();
    EXPECT_EQ(tempFileTarget(temp.value().path().filename().string()).value_or(""), name);
  }
}

TEST(SurveyOutputs, TellsDoneFromMissingAndFindsTheLeftOversOfTheListsFrames) {
  testing::ScratchFolder folder;
  const auto touch = [&](const std::string& name) { testing::writeBytes(folder / name, {1, 2, 3}); };
  const auto image = [&](const std::string& name) {
    ASSERT_TRUE(writeImage(testing::variedImage(ImageDepth::Bits8, 3, 2), folder / name));
  };
  image("out.0001.png");
  image("target.png");
  fs::create_symlink("target.png", folder / "out.0002.png");        // a link to a finished image: done
  fs::create_symlink("nowhere.png", folder / "out.0003.png");       // dangling: missing
  touch(".nowhere.tesselon-tmp-aaaaaa.png");                         // beside the file the link names
  touch(".out.0004.tesselon-tmp-bbbbbb.png");
  touch(".out.0004.tesselon-tmp-cccccc.png");
  touch(".out.0004.tesselon-tmp-ccccc.png");                         // not the renderer's
  touch("out.0004.png.tesselon-tmp-dddddd");                         // not the renderer's
  fs::create_directory(folder / ".out.0005.tesselon-tmp-eeeeee.png");  // not a file
  touch(".out.0001.tesselon-tmp-ffffff.png");                        // beside a done frame: a left-over too
  touch(".out.0009.tesselon-tmp-gggggg.png");                        // a frame not in the list (another task's)
  testing::writeBytes(folder / "out.0007.png", {});                  // empty: not finished
  touch("out.0008.png");                                             // no header that reads: not finished
  // A temporary file that a running render holds is not a left-over.
  Expected<SiblingTempFile> live = SiblingTempFile::create(folder / "out.0006.png");
  ASSERT_TRUE(live) << live.error();
  const Expected<FrameList> frames = parseFrameList("1-8");
  const Expected<SequencePattern> output = parseSequencePattern((folder / "out.####.png").string());
  ASSERT_TRUE(frames && output);
  const OutputSurvey survey = surveyOutputs(frames.value(), output.value());
  EXPECT_EQ(survey.done, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(survey.missing, (std::vector<int64_t>{3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(survey.unfinished, 2);
  std::vector<std::string> leftOvers;
  for (const fs::path& p : survey.leftOvers) leftOvers.push_back(p.filename().string());
  std::sort(leftOvers.begin(), leftOvers.end());
  EXPECT_EQ(leftOvers, (std::vector<std::string>{".nowhere.tesselon-tmp-aaaaaa.png", ".out.0001.tesselon-tmp-ffffff.png",
                                                 ".out.0004.tesselon-tmp-bbbbbb.png", ".out.0004.tesselon-tmp-cccccc.png"}));
  // Without the headers read, every file there counts as done.
  EXPECT_EQ(surveyOutputs(frames.value(), output.value(), false).done, (std::vector<int64_t>{1, 2, 7, 8}));
}

TEST(FramesOf, GathersRunsAndReadsBackAsTheSameFrames) {
  struct Case {
    std::vector<int64_t> frames;
    const char* text;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8}, "1-8"},
      {{5, 7, 9, 11}, "5-11x2"},
      {{3, 9}, "3,9"},
      {{3, 4}, "3-4"},
      {{7}, "7"},
      {{1, 2, 3, 17, 20, 22, 24, 30}, "1-3,17,20-24x2,30"},
      {{10, 11, 1, 2}, "10-11,1-2"},  // list order is kept
      {{4, 3, 2}, "4,3,2"},  // a falling run stays single frames
      {{0, 2147483647}, "0,2147483647"},
  };
  for (const Case& c : cases) {
    const std::optional<FrameList> list = framesOf(c.frames);
    ASSERT_TRUE(list);
    EXPECT_EQ(frameListText(*list), c.text);
    const Expected<FrameList> parsed = parseFrameList(c.text);
    ASSERT_TRUE(parsed) << c.text;
    std::vector<int64_t> back;
    for (int64_t i = 0; i < parsed.value().count(); ++i) back.push_back(parsed.value().frameAt(i));
    EXPECT_EQ(back, c.frames) << c.text;
  }
  EXPECT_FALSE(framesOf({}));
  // No step of 0: repeated frames stay apart (and the list they make is refused as such).
  const std::optional<FrameList> repeated = framesOf({4, 4, 4});
  ASSERT_TRUE(repeated);
  EXPECT_EQ(frameListText(*repeated), "4,4,4");
  EXPECT_FALSE(parseFrameList("4,4,4"));
}

}  // namespace
}  // namespace tesselon
