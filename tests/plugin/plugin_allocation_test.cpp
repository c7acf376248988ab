// The plug-in allocates nothing on the heap: every command, renders at every depth included,
// runs in the storage of its own call. This binary links the counting operator new, which counts
// apart the allocations made while the headless host's own code is not running on the thread.
#include <memory>
#include <ostream>

#include "headless_host/state/host_code_marker.h"
#include "harness/allocation_counting.h"
#include "tests/plugin/plugin_fixture.h"

namespace tesselon::plugin_test {
namespace {

TEST(AllocationCounterTest, CountsAllocationsOutsideHostCodeOnly) {
  std::unique_ptr<int> outside, inside;
  {
    test_support::AllocationCounting counter;
    outside = std::make_unique<int>(1);
    {
      headless::HostCodeScope host;
      inside = std::make_unique<int>(2);
    }
    EXPECT_EQ(counter.counts().plugin, 1);
  }
}

struct AllocationCase {
  const char* name;
  EffectValues params;
  bool smart;
  int threads;
};
void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

class RenderAllocationTest : public PluginTest,
                             public testing::WithParamInterface<std::tuple<AllocationCase, PixelDepth>> {};

TEST_P(RenderAllocationTest, RenderAllocatesNothingInThePlugin) {
  const auto& [c, depth] = GetParam();
  setParams(c.params);
  World input = patternWorld(depth, 33, 21);
  World output(depth, 33, 21);
  RenderSettings settings;
  settings.iterationThreads = c.threads;
  PF_Err err = PF_Err_NONE;
  long allocations = 0;
  {
    test_support::AllocationCounting counter;
    err = c.smart ? host.smartRender(input, output, settings) : host.legacyRender(input, output, settings);
    allocations = counter.counts().plugin;
  }
  ASSERT_EQ(err, PF_Err_NONE);
  EXPECT_EQ(allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Renders, RenderAllocationTest,
    testing::Combine(testing::Values(AllocationCase{"cut_legacy", {80, 120, 15, 30, true}, false, 1},
                                     AllocationCase{"cut_smart_threaded", {160, 140, 25, -20, true}, true, 4},
                                     AllocationCase{"plain_smart", {80, 120, 15, 30, false}, true, 1},
                                     AllocationCase{"copy_legacy", {}, false, 1},
                                     AllocationCase{"clear_smart", {0, 100, 10, 0, true}, true, 1}),
                     testing::ValuesIn(kDepths)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + depthLabel(std::get<1>(info.param));
    });

TEST_F(PluginTest, OtherCommandsAllocateNothingInThePlugin) {
  test_support::AllocationCounting counter;
  EXPECT_EQ(host.about("abc").error, PF_Err_NONE);
  EXPECT_EQ(host.globalSetup().error, PF_Err_NONE);
  EXPECT_EQ(host.paramsSetup().error, PF_Err_NONE);
  EXPECT_EQ(counter.counts().plugin, 0);
}

// The error paths too: a missing suite is raised as an exception, which must not allocate either.
TEST_F(PluginTest, MissingSuiteErrorAllocatesNothingInThePlugin) {
  setParams({80, 120, 15, 30, true});
  host.faults().setSuiteFault(kSampling8.name, kSampling8.version, headless::SuiteFault::Missing);
  World input = patternWorld(PixelDepth::Eight, 12, 9);
  World output(PixelDepth::Eight, 12, 9);
  test_support::AllocationCounting counter;
  EXPECT_EQ(host.legacyRender(input, output), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(counter.counts().plugin, 0);
}

}  // namespace
}  // namespace tesselon::plugin_test
