// The host's pixel iterators: which pixels they visit, with which coordinates and pointers,
// how the first error stops them, and that any number of threads gives one thread's output.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/driver/host_code_marker.h"
#include "headless_host/driver/host_context.h"
#include "headless_host/driver/world.h"
#include "pixel_test_support.h"

namespace tesselon::headless {
namespace {

// One depth's iterator and typed pixel access, so the cases run over all three depths.
template <class Pixel>
struct Depth;
template <>
struct Depth<PF_Pixel> {
  static constexpr PixelDepth depth = PixelDepth::Eight;
  static constexpr auto iterate = &callbacks::iterate8;
  // The name under which the host logs this iterator; the 8-bit one has no suffix.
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

// Goes through the row's start, so the index never runs into the padding of earlier rows. The
// caller must choose the Pixel type that matches the world's depth.
template <class Pixel>
Pixel& at(World& w, int32_t x, int32_t y) {
  return reinterpret_cast<Pixel*>(w.row(y))[x];
}

// A value that depends on the coordinates, in every channel.
template <class Pixel>
Pixel stamp(int32_t x, int32_t y) {
  using V = decltype(Pixel{}.alpha);
  // Alpha lies between 1 and 97 and is never 0, so a stamped pixel always differs from an
  // untouched, zeroed one. At (2, 1) it is 1 + (62 + 7) % 97 = 70. The small range leaves room in
  // 8 bits for the input alpha that stampPixel adds.
  return Pixel{V(1 + (x * 31 + y * 7) % 97), V(x % 50), V(y % 50), V((x ^ y) % 50)};
}

// Compares bytes, so float results must match exactly and not just closely.
template <class Pixel>
bool samePixel(const Pixel& a, const Pixel& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Passed as refcon and shared by all worker threads. The counters are atomic for that reason; the
// other fields are set before the iteration and only read during it. A fail position of -1 matches
// no pixel, because coordinates start at 0.
struct Visit {
  HostContext* expectedHost = nullptr;
  std::atomic<int> calls{0};
  std::atomic<int> wrongContext{0};
  int32_t failX = -1, failY = -1;
  PF_Err failWith = 0;
  int32_t failX2 = -1, failY2 = -1;
  PF_Err failWith2 = 0;
};

template <class Pixel>
PF_Err stampPixel(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out) {
  auto* visit = static_cast<Visit*>(refcon);
  // Counts before the failure checks, so a pixel that returns an error is included in the total.
  visit->calls.fetch_add(1);
  // A pixel function is plug-in code: while it runs, the thread must not be marked as inside host
  // code, and the current host must be the one that was called. The input pointer must be valid
  // even when there is no source world. Mismatches are only counted here, for the test to check
  // afterwards.
  if (insideHostCode() || currentHost() != visit->expectedHost || in == nullptr) visit->wrongContext.fetch_add(1);
  // Returns before writing, so a failing pixel leaves its output unchanged.
  if (x == visit->failX && y == visit->failY) return visit->failWith;
  if (x == visit->failX2 && y == visit->failY2) return visit->failWith2;
  // Adds the input so that a test can see which source pixel came in.
  Pixel s = stamp<Pixel>(x, y);
  // Without a source, or outside it, the input alpha is 0 and the plain stamp remains.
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
    // Without in_data the iterator cannot know the host, so the pixel function must then see no
    // current host.
    visit.expectedHost = in != nullptr ? &host : nullptr;
    return Depth<Pixel>::iterate(in, 0, 10, src != nullptr ? src->record() : nullptr, area, &visit,
                                 &stampPixel<Pixel>, dst.record());
  }
  HostContext host;
};

using PixelTypes = ::testing::Types<PF_Pixel, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(Iteration, PixelTypes);

TYPED_TEST(Iteration, VisitsEveryPixelOfTheAreaOnceAndNothingElse) {
  using Pixel = TypeParam;
  // Origins and the extent hint must not move the area: it is in the world's own pixels.
  World dst(Depth<Pixel>::depth, 9, 7, testing::worldOptions(12, -5, 7, Rect{1, 1, 3, 3}));
  // The area is 4 x 3 pixels, which gives the 12 calls expected below.
  const PF_Rect area{2, 1, 6, 4};
  for (int threads : {1, 3}) {
    this->host.iterationThreads = threads;
    // A fresh Visit for each pass makes the count belong to that thread count alone, although both
    // passes write to the same world.
    Visit visit;
    PF_InData in = this->inData();
    ASSERT_EQ(this->iterate(&in, nullptr, &area, visit, dst), 0);
    EXPECT_EQ(visit.calls.load(), 12);
    EXPECT_EQ(visit.wrongContext.load(), 0);
    for (int32_t y = 0; y < 7; ++y) {
      for (int32_t x = 0; x < 9; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
        EXPECT_EQ(samePixel(at<Pixel>(dst, x, y), inside ? stamp<Pixel>(x, y) : Pixel{}), true)
            << "x " << x << " y " << y;
      }
    }
    EXPECT_TRUE(dst.paddingUntouched());
  }
}

TYPED_TEST(Iteration, NullAreaMeansTheWholeWorldAndAreasAreClipped) {
  using Pixel = TypeParam;
  World dst(Depth<Pixel>::depth, 6, 5, testing::worldOptions(8, 0, 0, Rect{1, 2, 4, 5}));
  Visit whole;
  PF_InData in = this->inData();
  ASSERT_EQ(this->iterate(&in, nullptr, nullptr, whole, dst), 0);
  EXPECT_EQ(whole.calls.load(), 30);  // the extent hint does not narrow it
  EXPECT_TRUE(samePixel(at<Pixel>(dst, 0, 0), stamp<Pixel>(0, 0)));
  EXPECT_TRUE(samePixel(at<Pixel>(dst, 5, 4), stamp<Pixel>(5, 4)));

  // Clipped to the 6 x 5 world this becomes {0, 0, 6, 2}, which is 12 pixels.
  const PF_Rect beyond{-3, -100, 100, 2};
  Visit clipped;
  ASSERT_EQ(this->iterate(&in, nullptr, &beyond, clipped, dst), 0);
  EXPECT_EQ(clipped.calls.load(), 12);
  // The left edge 4 lies right of the right edge 2, so the area is empty: the call succeeds and
  // visits nothing.
  const PF_Rect empty{4, 4, 2, 5};
  Visit none;
  ASSERT_EQ(this->iterate(&in, nullptr, &empty, none, dst), 0);
  EXPECT_EQ(none.calls.load(), 0);
  EXPECT_TRUE(dst.paddingUntouched());
}

TYPED_TEST(Iteration, SourcePixelIsAtTheSameCoordinatesAndTransparentOutside) {
  using Pixel = TypeParam;
  World src(Depth<Pixel>::depth, 3, 2, testing::worldOptions(4));
  World dst(Depth<Pixel>::depth, 4, 3);
  for (int32_t y = 0; y < 2; ++y) {
    // Input alpha runs from 100 to 112. Added to a stamp of at most 97 it reaches at most 209, so
    // the sum does not overflow in 8 bits.
    for (int32_t x = 0; x < 3; ++x) at<Pixel>(src, x, y).alpha = decltype(Pixel{}.alpha)(100 + 10 * y + x);
  }
  Visit visit;
  PF_InData in = this->inData();
  ASSERT_EQ(this->iterate(&in, &src, nullptr, visit, dst), 0);
  EXPECT_EQ(visit.wrongContext.load(), 0);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      // The destination has one column and one row more than the source; there the input must read
      // as zero.
      const double input = (x < 3 && y < 2) ? 100 + 10 * y + x : 0;
      EXPECT_EQ(double(at<Pixel>(dst, x, y).alpha), double(stamp<Pixel>(x, y).alpha) + input) << x << "," << y;
    }
  }
}

TYPED_TEST(Iteration, AnyThreadCountGivesTheOutputOfOneThread) {
  using Pixel = TypeParam;
  World one(Depth<Pixel>::depth, 37, 23, testing::worldOptions(16));
  const PF_Rect area{3, 2, 35, 23};
  Visit first;
  PF_InData in = this->inData();
  this->host.iterationThreads = 1;
  ASSERT_EQ(this->iterate(&in, nullptr, &area, first, one), 0);
  // The area has 21 rows, so the counts include shares that do not divide evenly, one thread for
  // every row, and more threads than rows.
  for (int threads : {2, 4, 7, 21, 64}) {
    World many(Depth<Pixel>::depth, 37, 23, testing::worldOptions(16));
    this->host.iterationThreads = threads;
    Visit visit;
    ASSERT_EQ(this->iterate(&in, nullptr, &area, visit, many), 0);
    EXPECT_EQ(visit.calls.load(), first.calls.load()) << threads;
    EXPECT_EQ(visit.wrongContext.load(), 0) << threads;
    EXPECT_TRUE(many.samePixels(one)) << threads;
    EXPECT_TRUE(many.paddingUntouched()) << threads;
  }
}

TYPED_TEST(Iteration, FirstErrorStopsAndIsReturnedWhateverTheThreads) {
  using Pixel = TypeParam;
  // Two failing pixels in different rows; the earlier one in row order is the answer.
  for (int threads : {1, 2, 5, 16}) {
    // A new world for each pass, so that the pixel checked at the end starts out zero.
    World dst(Depth<Pixel>::depth, 10, 16);
    this->host.iterationThreads = threads;
    Visit visit;
    visit.failX = 4;
    visit.failY = 12;
    visit.failWith = 1234;
    // Set as the second failure but first in row order: row 3 comes before row 12, so 777 must win
    // even if another thread meets 1234 earlier.
    visit.failX2 = 7;
    visit.failY2 = 3;
    visit.failWith2 = 777;
    PF_InData in = this->inData();
    EXPECT_EQ(this->iterate(&in, nullptr, nullptr, visit, dst), 777) << threads;
    // Three full rows of 10 and columns 0 to 7 of row 3 make 38 calls. With more threads, other
    // rows may already have run when the error occurs, so the count is not fixed and is not
    // checked.
    if (threads == 1) {
      EXPECT_EQ(visit.calls.load(), 3 * 10 + 8);  // stopped at (7, 3)
    }
    // Nothing after the failing pixel in its own row was visited.
    EXPECT_TRUE(samePixel(at<Pixel>(dst, 8, 3), Pixel{})) << threads;
  }
}

TYPED_TEST(Iteration, InjectedFaultReturnsWithoutCallingAndIsLogged) {
  using Pixel = TypeParam;
  World dst(Depth<Pixel>::depth, 4, 4, testing::worldOptions(0, 0, 0, Rect{0, 1, 4, 3}));
  // The fault is set for one depth, the one this test type iterates over.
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
  // The faulted call added nothing to this count, so all 16 belong to the 4 x 4 world: the extent
  // hint, which covers only rows 1 and 2, does not narrow the run.
  EXPECT_EQ(visit.calls.load(), 16);
  EXPECT_TRUE(this->host.log.callsTo(Depth<Pixel>::name).back().isNull("area"));
}

TYPED_TEST(Iteration, WithoutHostRunsOnOneThreadUnlogged) {
  using Pixel = TypeParam;
  World dst(Depth<Pixel>::depth, 3, 3);
  Visit visit;
  ASSERT_EQ(this->iterate(nullptr, nullptr, nullptr, visit, dst), 0);
  EXPECT_EQ(visit.calls.load(), 9);
  // With no in_data this checks that currentHost() was null in every call, even though the
  // fixture's host exists.
  EXPECT_EQ(visit.wrongContext.load(), 0);
  EXPECT_EQ(this->host.log.calls().size(), 0u);
}

// A pixel function must not throw, but one that does must not end the process from a worker
// thread: the iteration stops with an internal error.
PF_Err throwAtRowFive(void*, A_long, A_long y, PF_Pixel*, PF_Pixel*) {
  // Throws in the sixth row, so the iteration is already under way when it happens.
  if (y == 5) throw std::runtime_error("pixel function failed");
  return PF_Err_NONE;
}

TEST(IterationExceptions, ThrowingPixelFunctionGivesAnInternalError) {
  // With one thread the exception must be turned into an error as well and not reach the caller.
  for (int threads : {1, 4}) {
    HostContext host;
    host.iterationThreads = threads;
    PF_InData in{};
    in.effect_ref = host.effectRef();
    World dst(PixelDepth::Eight, 6, 40);
    EXPECT_EQ(callbacks::iterate8(&in, 0, 40, nullptr, nullptr, nullptr, &throwAtRowFive, dst.record()),
              PF_Err_INTERNAL_STRUCT_DAMAGED)
        << threads;
  }
}

// Each call has one thing wrong: a destination of another depth, a source of another depth, no
// pixel function, no destination. All are refused before any pixel is visited.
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
  // Refused calls are logged too. Only the two 8-bit calls count here, because the other iterators
  // log under their own names.
  EXPECT_EQ(host.log.count("iterate"), 2u);
}

}  // namespace
}  // namespace tesselon::headless
