// The pixel iteration on a pool of row workers: which pixels it visits, with which coordinates
// and pointers, how the first error stops it, that any number of threads gives one thread's
// output, and that a pool serves run after run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host_pixel_services/pixel_iteration.h"
#include "host_pixel_services/row_workers.h"
#include "test_image.h"

namespace tesselon::pixel_services {
namespace {

using testing::samePixel;
using testing::TestImage;

// A value that depends on the coordinates, in every channel.
template <class Pixel>
Pixel stamp(int32_t x, int32_t y) {
  using V = decltype(Pixel{}.alpha);
  return Pixel{V(1 + (x * 31 + y * 7) % 97), V(x % 50), V(y % 50), V((x ^ y) % 50)};
}

struct Visit {
  std::atomic<int> calls{0};
  std::atomic<int> missingInput{0};
  int32_t failX = -1, failY = -1;
  PF_Err failWith = 0;
  int32_t failX2 = -1, failY2 = -1;
  PF_Err failWith2 = 0;
};

template <class Pixel>
PF_Err stampPixel(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out) {
  auto* visit = static_cast<Visit*>(refcon);
  visit->calls.fetch_add(1);
  if (in == nullptr) {
    visit->missingInput.fetch_add(1);
    return PF_Err_NONE;
  }
  if (x == visit->failX && y == visit->failY) return visit->failWith;
  if (x == visit->failX2 && y == visit->failY2) return visit->failWith2;
  // Adds the input so that a test can see which source pixel came in; then scribbles on the
  // input, which must change nothing where the input stands in for the outside.
  Pixel s = stamp<Pixel>(x, y);
  s.alpha = decltype(s.alpha)(s.alpha + in->alpha);
  *out = s;
  *in = Pixel{};
  in->alpha = 99;
  return PF_Err_NONE;
}

template <class Pixel>
class Iteration : public ::testing::Test {
 protected:
  PF_Err iterate(int threads, TestImage<Pixel>* src, const PF_LRect* area, Visit& visit, TestImage<Pixel>& dst) {
    RowWorkers workers(threads);
    const PixelBuffer<Pixel> source = src != nullptr ? src->buffer() : PixelBuffer<Pixel>{};
    return iteratePixels<Pixel>(workers, threads, src != nullptr ? &source : nullptr, dst.buffer(), area, &visit,
                                &stampPixel<Pixel>);
  }
};

using PixelTypes = ::testing::Types<PF_Pixel, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(Iteration, PixelTypes);

TYPED_TEST(Iteration, VisitsEveryPixelOfTheAreaOnceAndNothingElse) {
  using Pixel = TypeParam;
  TestImage<Pixel> dst(9, 7, 12);
  const PF_LRect area{2, 1, 6, 4};
  for (int threads : {1, 3}) {
    Visit visit;
    ASSERT_EQ(this->iterate(threads, nullptr, &area, visit, dst), 0);
    EXPECT_EQ(visit.calls.load(), 12);
    EXPECT_EQ(visit.missingInput.load(), 0);
    for (int32_t y = 0; y < 7; ++y) {
      for (int32_t x = 0; x < 9; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
        EXPECT_TRUE(samePixel(dst.at(x, y), inside ? stamp<Pixel>(x, y) : Pixel{})) << "x " << x << " y " << y;
      }
    }
    EXPECT_TRUE(dst.paddingUntouched());
  }
}

TYPED_TEST(Iteration, NullAreaMeansTheWholeBufferAndAreasAreClipped) {
  using Pixel = TypeParam;
  TestImage<Pixel> dst(6, 5, 8);
  Visit whole;
  ASSERT_EQ(this->iterate(1, nullptr, nullptr, whole, dst), 0);
  EXPECT_EQ(whole.calls.load(), 30);
  EXPECT_TRUE(samePixel(dst.at(0, 0), stamp<Pixel>(0, 0)));
  EXPECT_TRUE(samePixel(dst.at(5, 4), stamp<Pixel>(5, 4)));

  const PF_LRect beyond{-3, -100, 100, 2};
  Visit clipped;
  ASSERT_EQ(this->iterate(2, nullptr, &beyond, clipped, dst), 0);
  EXPECT_EQ(clipped.calls.load(), 12);
  const PF_LRect empty{4, 4, 2, 5};
  Visit none;
  ASSERT_EQ(this->iterate(2, nullptr, &empty, none, dst), 0);
  EXPECT_EQ(none.calls.load(), 0);
  EXPECT_TRUE(dst.paddingUntouched());
}

TYPED_TEST(Iteration, SourcePixelIsAtTheSameCoordinatesAndTransparentOutside) {
  using Pixel = TypeParam;
  TestImage<Pixel> src(3, 2, 4);
  TestImage<Pixel> dst(4, 3);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) src.at(x, y).alpha = decltype(Pixel{}.alpha)(100 + 10 * y + x);
  }
  Visit visit;
  ASSERT_EQ(this->iterate(1, &src, nullptr, visit, dst), 0);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      const double input = (x < 3 && y < 2) ? 100 + 10 * y + x : 0;
      EXPECT_EQ(double(dst.at(x, y).alpha), double(stamp<Pixel>(x, y).alpha) + input) << x << "," << y;
    }
  }
}

TYPED_TEST(Iteration, AnyThreadCountGivesTheOutputOfOneThread) {
  using Pixel = TypeParam;
  TestImage<Pixel> one(37, 23, 16);
  const PF_LRect area{3, 2, 35, 23};
  Visit first;
  ASSERT_EQ(this->iterate(1, nullptr, &area, first, one), 0);
  for (int threads : {2, 4, 7, 21, 64}) {
    TestImage<Pixel> many(37, 23, 16);
    Visit visit;
    ASSERT_EQ(this->iterate(threads, nullptr, &area, visit, many), 0);
    EXPECT_EQ(visit.calls.load(), first.calls.load()) << threads;
    EXPECT_TRUE(many.samePixels(one)) << threads;
    EXPECT_TRUE(many.paddingUntouched()) << threads;
  }
}

TYPED_TEST(Iteration, FirstErrorStopsAndIsReturnedWhateverTheThreads) {
  using Pixel = TypeParam;
  // Two failing pixels in different rows; the earlier one in row order is the answer.
  for (int threads : {1, 2, 5, 16}) {
    TestImage<Pixel> dst(10, 16);
    Visit visit;
    visit.failX = 4;
    visit.failY = 12;
    visit.failWith = 1234;
    visit.failX2 = 7;
    visit.failY2 = 3;
    visit.failWith2 = -777;
    EXPECT_EQ(this->iterate(threads, nullptr, nullptr, visit, dst), -777) << threads;
    if (threads == 1) {
      EXPECT_EQ(visit.calls.load(), 3 * 10 + 8);  // stopped at (7, 3)
    }
    // Nothing after the failing pixel in its own row was visited.
    EXPECT_TRUE(samePixel(dst.at(8, 3), Pixel{})) << threads;
  }
}

// A pixel function must not throw, but one that does must not end the process from a worker
// thread: the iteration stops with an internal error.
PF_Err throwAtRowFive(void*, A_long, A_long y, PF_Pixel*, PF_Pixel*) {
  if (y == 5) throw std::runtime_error("pixel function failed");
  return PF_Err_NONE;
}

TEST(IterationExceptions, ThrowingPixelFunctionGivesAnInternalError) {
  for (int threads : {1, 4}) {
    RowWorkers workers(threads);
    TestImage<PF_Pixel> dst(6, 40);
    EXPECT_EQ(iteratePixels<PF_Pixel>(workers, threads, nullptr, dst.buffer(), nullptr, nullptr, &throwAtRowFive),
              PF_Err_INTERNAL_STRUCT_DAMAGED)
        << threads;
  }
}

// One pool, many runs of different heights: every row is visited exactly once per run, by
// no more threads than the pool has, and bands never overlap.
TEST(RowWorkers, EveryRunCoversEachRowOnceOnThePoolsThreads) {
  for (int threads : {1, 3, 8}) {
    RowWorkers workers(threads);
    EXPECT_EQ(workers.threads(), threads);
    for (int32_t rows : {1, 2, 7, 100, 1000, 3}) {
      std::vector<std::atomic<int>> visits(size_t(rows) + 10);
      std::atomic<int> distinctThreads{0};
      thread_local int runSeen = -1;
      static std::atomic<int> runNumber{0};
      const int run = runNumber.fetch_add(1);
      workers.run(5, 5 + rows, [&](int32_t first, int32_t end) {
        ASSERT_LT(first, end);
        for (int32_t y = first; y < end; ++y) visits[size_t(y - 5)].fetch_add(1);
        if (runSeen != run) {
          runSeen = run;
          distinctThreads.fetch_add(1);
        }
      });
      for (int32_t y = 0; y < rows + 10; ++y) EXPECT_EQ(visits[size_t(y)].load(), y < rows ? 1 : 0) << y;
      EXPECT_LE(distinctThreads.load(), std::min(threads, rows));
    }
  }
}

// A run returns once its bands are done, while helpers that woke late may still be looking for
// one: many short runs in a row, each with its own rows on the stack, are each covered exactly
// once, and no helper renders a band of a run that has ended (the sanitizer builds would see its
// stack used after the run returned). Onto each-thread calls between them, as the host mixes both.
TEST(RowWorkers, ShortRunsInARowEndWithTheirBands) {
  RowWorkers workers(8);
  for (int run = 0; run < 2000; ++run) {
    const int32_t rows = 1 + run % 5;
    std::atomic<int> visits[5] = {};
    workers.run(0, rows, [&](int32_t first, int32_t end) {
      for (int32_t y = first; y < end; ++y) visits[y].fetch_add(1);
    });
    for (int32_t y = 0; y < 5; ++y) ASSERT_EQ(visits[y].load(), y < rows ? 1 : 0) << run << " " << y;
    if (run % 100 == 0) {
      std::atomic<int> calls{0};
      workers.onEachThread(8, [&] { calls.fetch_add(1); });
      ASSERT_EQ(calls.load(), 8) << run;
    }
  }
}

TEST(RowWorkers, OnEachThreadRunsOncePerParticipant) {
  RowWorkers workers(6);
  for (int participants : {1, 4, 6, 50, 0}) {
    std::atomic<int> calls{0};
    workers.onEachThread(participants, [&] { calls.fetch_add(1); });
    EXPECT_EQ(calls.load(), std::clamp(participants, 1, 6)) << participants;
  }
}

}  // namespace
}  // namespace tesselon::pixel_services
