// The host's pixel iterators around pixel_services' iteration: the context the pixel function
// runs in, the injected faults, the call log and the arguments they refuse.
#include <gtest/gtest.h>

#include <atomic>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/state/host_code_marker.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"

namespace tesselon::headless {
namespace {

// One depth's iterator, so the cases run over all three depths.
template <class Pixel>
struct Depth;
template <>
struct Depth<PF_Pixel> {
  static constexpr PixelDepth depth = PixelDepth::Eight;
  static constexpr auto iterate = &callbacks::iterate8;
  static constexpr const char* name = "iterate";
};
template <>
struct Depth<PF_Pixel16> {
  static constexpr PixelDepth depth = PixelDepth::Sixteen;
  static constexpr auto iterate = &callbacks::iterate16;
  static constexpr const char* name = "iterate16";
};
template <>
struct Depth<PF_PixelFloat> {
  static constexpr PixelDepth depth = PixelDepth::Float;
  static constexpr auto iterate = &callbacks::iterateFloat;
  static constexpr const char* name = "iterate_float";
};

// A value that depends on the coordinates, in every channel.
template <class Pixel>
Pixel stamp(int32_t x, int32_t y) {
  using V = decltype(Pixel{}.alpha);
  return Pixel{V(1 + (x * 31 + y * 7) % 97), V(x % 50), V(y % 50), V((x ^ y) % 50)};
}

struct Visit {
  HostContext* expectedHost = nullptr;
  std::atomic<int> calls{0};
  std::atomic<int> wrongContext{0};
};

template <class Pixel>
PF_Err stampPixel(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out) {
  auto* visit = static_cast<Visit*>(refcon);
  visit->calls.fetch_add(1);
  if (insideHostCode() || currentHost() != visit->expectedHost || in == nullptr) visit->wrongContext.fetch_add(1);
  // Adds the input so that a test can see which source pixel came in.
  Pixel s = stamp<Pixel>(x, y);
  s.alpha = decltype(s.alpha)(s.alpha + in->alpha);
  *out = s;
  return PF_Err_NONE;
}

template <class Pixel>
class Iteration : public ::testing::Test {
 protected:
  PF_InData inData() {
    PF_InData in{};
    in.effect_ref = host.effectRef();
    return in;
  }
  PF_Err iterate(PF_InData* in, World* src, const PF_Rect* area, Visit& visit, World& dst) {
    visit.expectedHost = in != nullptr ? &host : nullptr;
    return Depth<Pixel>::iterate(in, 0, 10, src != nullptr ? src->record() : nullptr, area, &visit,
                                 &stampPixel<Pixel>, dst.record());
  }
  HostContext host;
};

using PixelTypes = ::testing::Types<PF_Pixel, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(Iteration, PixelTypes);

// The pixel function runs as plug-in code with this host current, on every thread the host's
// iteration threads give; which pixels it sees is pixel_services' iteration's (tested there).
TYPED_TEST(Iteration, PixelFunctionRunsAsPluginCodeWithThisHostCurrent) {
  using Pixel = TypeParam;
  World src(Depth<Pixel>::depth, 20, 30);
  World one(Depth<Pixel>::depth, 37, 23, WorldOptions{16, -5, 7, Rect{1, 1, 3, 3}});
  const PF_Rect area{3, 2, 35, 23};
  for (int threads : {1, 3, 13}) {
    World dst(Depth<Pixel>::depth, 37, 23, WorldOptions{16, -5, 7, Rect{1, 1, 3, 3}});
    this->host.iterationThreads = threads;
    Visit visit;
    PF_InData in = this->inData();
    ASSERT_EQ(this->iterate(&in, &src, &area, visit, threads == 1 ? one : dst), 0);
    EXPECT_EQ(visit.calls.load(), 32 * 21) << threads;
    EXPECT_EQ(visit.wrongContext.load(), 0) << threads;
    EXPECT_FALSE(insideHostCode());
    if (threads > 1) {
      EXPECT_TRUE(dst.samePixels(one)) << threads;
      EXPECT_TRUE(dst.paddingUntouched()) << threads;
    }
  }
}

TYPED_TEST(Iteration, InjectedFaultReturnsWithoutCallingAndIsLogged) {
  using Pixel = TypeParam;
  World dst(Depth<Pixel>::depth, 4, 4, WorldOptions{0, 0, 0, Rect{0, 1, 4, 3}});
  this->host.faults.failIterate(PF_Err_OUT_OF_MEMORY, Depth<Pixel>::depth);
  Visit visit;
  PF_InData in = this->inData();
  const PF_Rect area{1, 1, 3, 3};
  EXPECT_EQ(this->iterate(&in, nullptr, &area, visit, dst), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(visit.calls.load(), 0);
  const auto calls = this->host.log.callsTo(Depth<Pixel>::name);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].result, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(calls[0].address("in_data"), &in);
  EXPECT_EQ(calls[0].integer("progress_base"), 0);
  EXPECT_EQ(calls[0].integer("progress_final"), 10);
  EXPECT_TRUE(calls[0].isNull("src"));
  EXPECT_EQ(calls[0].rect("area"), (Rect{1, 1, 3, 3}));
  EXPECT_EQ(calls[0].address("refcon"), &visit);
  EXPECT_EQ(calls[0].address("dst"), dst.record());
  // Once reset, the iterator runs over the whole world and logs the null area.
  this->host.faults.reset();
  EXPECT_EQ(this->iterate(&in, nullptr, nullptr, visit, dst), 0);
  EXPECT_EQ(visit.calls.load(), 16);
  EXPECT_TRUE(this->host.log.callsTo(Depth<Pixel>::name).back().isNull("area"));
}

TYPED_TEST(Iteration, WithoutHostRunsOnOneThreadUnlogged) {
  using Pixel = TypeParam;
  World dst(Depth<Pixel>::depth, 3, 3);
  Visit visit;
  ASSERT_EQ(this->iterate(nullptr, nullptr, nullptr, visit, dst), 0);
  EXPECT_EQ(visit.calls.load(), 9);
  EXPECT_EQ(visit.wrongContext.load(), 0);
  EXPECT_EQ(this->host.log.calls().size(), 0u);
}

// The host keeps its worker pool between calls; an iteration started from inside another (from
// a pixel function, on any of the pool's threads) finds the pool busy and runs on its own.
struct Nested {
  HostContext* host = nullptr;
  World* inner = nullptr;
  std::atomic<int> innerCalls{0};
  std::atomic<int> failures{0};
};

PF_Err countInner(void* refcon, A_long, A_long, PF_Pixel*, PF_Pixel*) {
  static_cast<Nested*>(refcon)->innerCalls.fetch_add(1);
  return PF_Err_NONE;
}

PF_Err iterateInside(void* refcon, A_long x, A_long, PF_Pixel*, PF_Pixel*) {
  auto* nested = static_cast<Nested*>(refcon);
  if (x != 0) return PF_Err_NONE;
  PF_InData in{};
  in.effect_ref = nested->host->effectRef();
  if (callbacks::iterate8(&in, 0, 1, nullptr, nullptr, nested, &countInner, nested->inner->record()) != 0) {
    nested->failures.fetch_add(1);
  }
  return PF_Err_NONE;
}

TEST(IterationPool, IterationsInsideAnIterationRunOnTheirOwnThreads) {
  HostContext host;
  host.iterationThreads = 4;
  World outer(PixelDepth::Eight, 3, 12), inner(PixelDepth::Eight, 5, 6);
  Nested nested{&host, &inner};
  PF_InData in{};
  in.effect_ref = host.effectRef();
  for (int call = 0; call < 3; ++call) {
    ASSERT_EQ(callbacks::iterate8(&in, 0, 1, nullptr, nullptr, &nested, &iterateInside, outer.record()), 0);
  }
  EXPECT_EQ(nested.failures.load(), 0);
  EXPECT_EQ(nested.innerCalls.load(), 3 * 12 * 30);
}

TEST(IterationArguments, RefusesWorldsOfAnotherDepthOrNoFunction) {
  HostContext host;
  PF_InData in{};
  in.effect_ref = host.effectRef();
  World w8(PixelDepth::Eight, 2, 2);
  World w16(PixelDepth::Sixteen, 2, 2);
  Visit visit;
  EXPECT_EQ(callbacks::iterate8(&in, 0, 2, nullptr, nullptr, &visit, &stampPixel<PF_Pixel>, w16.record()),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::iterate8(&in, 0, 2, w16.record(), nullptr, &visit, &stampPixel<PF_Pixel>, w8.record()),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::iterate16(&in, 0, 2, nullptr, nullptr, &visit, nullptr, w16.record()),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::iterateFloat(&in, 0, 2, nullptr, nullptr, &visit, &stampPixel<PF_PixelFloat>, nullptr),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(visit.calls.load(), 0);
  EXPECT_EQ(host.log.count("iterate"), 2u);
}

}  // namespace
}  // namespace tesselon::headless
