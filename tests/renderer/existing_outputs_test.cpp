// What is on disk of a list's outputs: existing outputs (links followed) are done, the rest
// missing; only the renderer's own temporary files beside missing outputs are taken for
// left-overs, by their exact name; lists of frames read back as the frames they were.
#include "renderer/command/existing_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "renderer/image_io/sibling_temp_file.h"
#include "tests/renderer/image_fixtures.h"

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
  for (const char* name : {"out.0001.png", "plain", "a b;$c.tif", ".hidden.exr", "x.tesselon-tmp-aaaaaa.png"}) {
    Expected<SiblingTempFile> temp = SiblingTempFile::create(folder / name);
    ASSERT_TRUE(temp) << temp.error();
    EXPECT_EQ(tempFileTarget(temp.value().path().filename().string()).value_or(""), name);
  }
}

TEST(SurveyOutputs, TellsDoneFromMissingAndFindsLeftOversOfMissingFramesOnly) {
  testing::ScratchFolder folder;
  const auto touch = [&](const std::string& name) { testing::writeBytes(folder / name, {1, 2, 3}); };
  touch("out.0001.png");
  touch("target.png");
  fs::create_symlink("target.png", folder / "out.0002.png");        // a link to a file: done
  fs::create_symlink("nowhere.png", folder / "out.0003.png");       // dangling: missing
  touch(".nowhere.tesselon-tmp-aaaaaa.png");                         // beside the file the link names
  touch(".out.0004.tesselon-tmp-bbbbbb.png");
  touch(".out.0004.tesselon-tmp-cccccc.png");
  touch(".out.0004.tesselon-tmp-ccccc.png");                         // not the renderer's
  touch("out.0004.png.tesselon-tmp-dddddd");                         // not the renderer's
  fs::create_directory(folder / ".out.0005.tesselon-tmp-eeeeee.png");  // not a file
  touch(".out.0001.tesselon-tmp-ffffff.png");                        // beside a done frame: left alone
  touch(".out.0009.tesselon-tmp-gggggg.png");                        // a frame not in the list
  const Expected<FrameList> frames = parseFrameList("1-6");
  const Expected<SequencePattern> output = parseSequencePattern((folder / "out.####.png").string());
  ASSERT_TRUE(frames && output);
  const OutputSurvey survey = surveyOutputs(frames.value(), output.value());
  EXPECT_EQ(survey.done, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(survey.missing, (std::vector<int64_t>{3, 4, 5, 6}));
  std::vector<std::string> leftOvers;
  for (const fs::path& p : survey.leftOvers) leftOvers.push_back(p.filename().string());
  std::sort(leftOvers.begin(), leftOvers.end());
  EXPECT_EQ(leftOvers, (std::vector<std::string>{".nowhere.tesselon-tmp-aaaaaa.png", ".out.0004.tesselon-tmp-bbbbbb.png",
                                                 ".out.0004.tesselon-tmp-cccccc.png"}));
  EXPECT_EQ(survey.missingWithLeftOvers, 2);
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
      {{4, 4, 4}, "4,4,4"},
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
}

}  // namespace
}  // namespace tesselon
