// The plug-in allocates nothing on the heap: every command, renders at every depth included,
// runs in the storage of its own call. This binary replaces the global operator new and counts
// the allocations made while the headless host's own code is not running on the thread.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>

#include "headless_host/driver/host_code_marker.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gPluginAllocations{0};

// Out of line, so that the compiler does not pair the replaced operators with malloc and free.
[[gnu::noinline]] void* allocate(std::size_t size, std::size_t alignment) {
  if (gCounting.load() && !tesselon::headless::insideHostCode()) gPluginAllocations.fetch_add(1);
  if (size == 0) size = 1;
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  return p;
}

[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

// Counts the plug-in's allocations made while it lives.
class AllocationCounter {
 public:
  AllocationCounter() {
    gPluginAllocations = 0;
    gCounting = true;
  }
  ~AllocationCounter() { gCounting = false; }
  long count() const { return gPluginAllocations.load(); }
};

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size, 0)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t al) {
  if (void* p = allocate(size, std::size_t(al))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) {
  if (void* p = allocate(size, std::size_t(al))) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace tesselon::plugin_test {
namespace {

TEST(AllocationCounterTest, CountsAllocationsOutsideHostCodeOnly) {
  std::unique_ptr<int> outside, inside;
  {
    AllocationCounter counter;
    outside = std::make_unique<int>(1);
    {
      headless::HostCodeScope host;
      inside = std::make_unique<int>(2);
    }
    EXPECT_EQ(counter.count(), 1);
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
    AllocationCounter counter;
    err = c.smart ? host.smartRender(input, output, settings) : host.legacyRender(input, output, settings);
    allocations = counter.count();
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
  AllocationCounter counter;
  EXPECT_EQ(host.about("abc").error, PF_Err_NONE);
  EXPECT_EQ(host.globalSetup().error, PF_Err_NONE);
  EXPECT_EQ(host.paramsSetup().error, PF_Err_NONE);
  EXPECT_EQ(counter.count(), 0);
}

// The error paths too: a missing suite is raised as an exception, which must not allocate either.
TEST_F(PluginTest, MissingSuiteErrorAllocatesNothingInThePlugin) {
  setParams({80, 120, 15, 30, true});
  host.faults().setSuiteFault(kSampling8.name, kSampling8.version, headless::SuiteFault::Missing);
  World input = patternWorld(PixelDepth::Eight, 12, 9);
  World output(PixelDepth::Eight, 12, 9);
  AllocationCounter counter;
  EXPECT_EQ(host.legacyRender(input, output), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace tesselon::plugin_test
