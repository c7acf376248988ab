// The kernels' two-axes-at-once steps against the scalar steps that they replace: the same bits
// on hard cases (quotients next to integers, zeros of both signs, huge values, infinities, NaN)
// and on random inputs, or a report that the scalar steps must take the value. Then the whole
// kernels against their scalar forms on random records and pixels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/packed_tile_mapping.h"
#include "engine/tile_cell_mapping.h"
#include "engine/tile_kernels.h"
#include "tests/engine/engine_test_support.h"

namespace tesselon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself; == on doubles does neither. The
// NaN's sign and payload must then match too.
uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

// Values next to k x tileSize for k around 0, around the int32 bounds and past them, with the
// specials; every one of them goes into both lanes.
std::vector<double> positionsNearMultiplesOf(double tileSize) {
  std::vector<double> positions = {0.0, -0.0, kInf, -kInf, kNaN, 1e300, -1e300, 5e-324, -5e-324};
  // The large factors put the quotient on both sides of the int32 bounds, and the last is 2^52,
  // from where doubles have no fraction bits left.
  for (const double k : {0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, 1000.0, -1000.0, 1073741824.0, -1073741824.0,
                         2147483646.0, 2147483647.0, -2147483647.0, -2147483648.0, 2147483648.0, -2147483649.0,
                         4503599627370496.0}) {
    const double multiple = k * tileSize;
    // Two steps either way of the multiple catch a quotient that rounds to the integer although
    // the position lies just short of it. With an infinite tile the factor 0 gives NaN, which
    // nextafter passes on.
    for (const double p : {multiple, std::nextafter(multiple, kInf), std::nextafter(multiple, -kInf),
                           std::nextafter(std::nextafter(multiple, kInf), kInf),
                           std::nextafter(std::nextafter(multiple, -kInf), -kInf)}) {
      positions.push_back(p);
    }
  }
  return positions;
}

// A reported shortcut must be the scalar result; where int32 holds the quotient, it must not
// report failure, or the kernels would not be fast.
void expectCellsAsScalar(double x, double y, double tileSize, double halfTile) {
  __m128d index, local;
  // _mm_set_pd takes the high lane first, so x is in the low lane and y in the high one. The same
  // order holds for all pairs in these tests.
  const bool packedTaken = packedCellsAlongAxes(_mm_set_pd(y, x), tileSize, halfTile, index, local);
  const AxisCell column = cellAlongAxis(x, tileSize, halfTile);
  const AxisCell row = cellAlongAxis(y, tileSize, halfTile);
  // NaN and infinite quotients fail both comparisons or one of them, so they may be declined. So
  // may exactly -2^31, as the lower bound is strict.
  const auto fitsInt32 = [](double q) { return q > -2147483648.0 && q < 2147483648.0; };
  if (fitsInt32(x / tileSize) && fitsInt32(y / tileSize)) {
    ASSERT_TRUE(packedTaken) << x << ", " << y << " / " << tileSize;
  }
  // After a decline there is no packed result to compare, so index and local must not be read.
  if (!packedTaken) return;
  EXPECT_EQ(bitsOf(packed::lowOf(index)), bitsOf(column.index)) << x << " / " << tileSize;
  EXPECT_EQ(bitsOf(packed::lowOf(local)), bitsOf(column.local)) << x << " / " << tileSize;
  EXPECT_EQ(bitsOf(packed::highOf(index)), bitsOf(row.index)) << y << " / " << tileSize;
  EXPECT_EQ(bitsOf(packed::highOf(local)), bitsOf(row.local)) << y << " / " << tileSize;
}

TEST(PackedTileMappingTest, CellsNextToTileMultiplesAndSpecialsMatchTheScalarSteps) {
  // The sizes run from the smallest round one to 3.0000000000000004, the double just above 3, and
  // to 1e300, whose multiples by 2^31 overflow to infinity.
  for (const double tileSize : {2.0, 20.0, 110.14535894727868, 3.0000000000000004, 1e9, 1e300, kInf, kNaN}) {
    const std::vector<double> positions = positionsNearMultiplesOf(tileSize);
    for (const double x : positions) {
      // Pairing a hard x with an ordinary or special y shows whether one lane's trouble disturbs
      // the other; the swapped call below puts the hard value in the other lane.
      for (const double y : {x, 0.0, -0.0, 7.5, kNaN}) {
        // Zero half tiles of both signs too, where a remainder of -0.0 can arise.
        for (const double halfTile : {tileSize * 0.5, 0.0, -0.0}) {
          expectCellsAsScalar(x, y, tileSize, halfTile);
          expectCellsAsScalar(y, x, tileSize, halfTile);
        }
      }
    }
  }
}

TEST(PackedTileMappingTest, RandomCellsMatchTheScalarSteps) {
  std::mt19937_64 random(20261223);
  // Drawing the logarithm evenly gives tiles of 2 to 20 as many tries as tiles of 20000 to 200000.
  std::uniform_real_distribution<double> logTile(std::log(2.0), std::log(1e6));
  // Quotients this small fit int32 with room to spare, so the packed path must accept all of these
  // pairs; a decline fails the test.
  std::uniform_real_distribution<double> quotient(-3e4, 3e4);
  std::uniform_int_distribution<int> nudge(-3, 3);
  for (int i = 0; i < 1000000; ++i) {
    const double tileSize = std::exp(logTile(random));
    // Half the positions land within a few ulps of a multiple of the tile.
    auto position = [&] {
      const double q = quotient(random);
      double p = (i % 2 == 0 ? std::round(q) : q) * tileSize;
      // The sign of n picks the direction and its size the number of ulps: n = -2 moves p down
      // twice while n counts up to 0.
      for (int n = nudge(random); n != 0; n += n > 0 ? -1 : 1) p = std::nextafter(p, n > 0 ? kInf : -kInf);
      return p;
    };
    expectCellsAsScalar(position(), position(), tileSize, tileSize * 0.5);
    // One bad step would otherwise be reported up to a million times.
    if (HasFailure()) return;
  }
}

TileMapRecord positionRecord(double layerToFixed, int64_t offsetX, int64_t offsetY) {
  TileMapRecord r;
  r.layerToFixedX = layerToFixed;
  // A different scale in y exposes swapped lanes or one scale used for both.
  r.layerToFixedY = layerToFixed * 0.75;
  r.fixedOffsetX = offsetX;
  r.fixedOffsetY = offsetY;
  return r;
}

void expectPositionAsScalar(const TileMapRecord& r, double u, double v, double cx, double cy) {
  FixedPosition position{};
  // A decline is accepted for any input here, unlike in expectCellsAsScalar: only the values are
  // checked, not how often the shortcut is taken.
  if (!packedSamplePositionOf(r, _mm_set_pd(v, u), _mm_set_pd(cy, cx), position)) return;
  EXPECT_EQ(position.x, fixedSampleX(r, u, cx)) << u << " + " << cx << ", offset " << r.fixedOffsetX;
  EXPECT_EQ(position.y, fixedSampleY(r, v, cy)) << v << " + " << cy << ", offset " << r.fixedOffsetY;
}

TEST(PackedTileMappingTest, SamplePositionsAtTheInt32BoundsAndSpecialsMatchTheScalarSteps) {
  // With offset 0 and centre 0, 32767.99998 x 65536 = 2147483646.69 truncates to one below the
  // int32 maximum, and -32768.00001 x 65536 = -2147483648.66 truncates to exactly the minimum.
  const double layerPositions[] = {0.0, -0.0, 0.3, -0.3, 1e-300, 32767.99998, -32768.00001, 32768.0, -32768.0,
                                   -32769.0, 1e9, -1e9, 1e300, kInf, -kInf, kNaN};
  const int64_t offsets[] = {0, 65536, -65536, int64_t{1} << 31, -(int64_t{1} << 31), int64_t{1} << 48,
                             std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
  for (const int64_t offset : offsets) {
    const TileMapRecord r = positionRecord(65536.0, offset, -offset / 2);
    for (const double u : layerPositions) {
      for (const double c : {0.0, -0.0, 0.5, -1.0}) expectPositionAsScalar(r, u, -u, c, c);
    }
  }
  // Truncated positions whose sum with the offset lands on, inside or just past either bound.
  for (const int64_t target : {int64_t{kInt32Max}, int64_t{kInt32Min}}) {
    // The position alone can lie outside int32 while the sum fits: for the maximum, offset
    // -1966080000 and delta 0 it is 4113563647, and the sum is 2147483647. Saturating before
    // adding the offset would give a wrong result.
    for (const int64_t offset : {int64_t{-65536} * 30000, int64_t{65536} * 30000, int64_t{1} << 40}) {
      for (int64_t delta = -3; delta <= 3; ++delta) {
        const double position = static_cast<double>(target + delta - offset);
        const TileMapRecord r = positionRecord(1.0, offset, offset);
        // The fractions check that truncation comes before the sum: 4113563647 - 0.5 becomes
        // 4113563646, one less, while + 0.5 changes nothing. The y lane holds 0, so its sum is the
        // offset alone.
        for (const double fraction : {0.0, 0.5, -0.5}) expectPositionAsScalar(r, position + fraction, 0, 0, 0);
      }
    }
  }
}

TEST(PackedTileMappingTest, ClipAndFadeAtTheirLimitsAndSpecialsMatchTheScalarForms) {
  TileMapRecord r;
  r.halfTile = 10;
  const double values[] = {0.0, -0.0, 9.99999, 10.0, std::nextafter(10.0, kInf), 10.5, -10.5, 11.414,
                           std::nextafter(11.414, kInf), -11.414, 12.0, 1e300, kInf, -kInf, kNaN};
  // A limit of -3 clips all numbers, since each is above -3 or below 3, while a NaN limit makes
  // its comparisons false and clips nothing.
  for (const double limit : {11.414, 0.0, -0.0, -3.0, kInf, kNaN}) {
    r.limitX = limit;
    r.limitY = limit * 2;
    r.fadeRateX = 1 / 1.414;
    r.fadeRateY = 1 / 2.828;
    for (const double u : values) {
      for (const double v : values) {
        // This form fixes the NaN rule: a NaN coordinate fails its comparisons and does not clip
        // by itself. Writing it as a negated inside test would clip it.
        const bool scalarClip = u > r.limitX || -r.limitX > u || v > r.limitY || -r.limitY > v;
        EXPECT_EQ(packedOutsideClip(r, _mm_set_pd(v, u)), scalarClip) << u << ", " << v << " limit " << limit;
        EXPECT_EQ(bitsOf(packedEdgeFadeFactor(r, _mm_set_pd(v, u))), bitsOf(edgeFadeFactor(r, u, v)))
            << u << ", " << v;
      }
    }
  }
}

TEST(PackedTileMappingTest, NeighbourViewsAreTheStepAndTheCentreOneTileAway) {
  TileMapRecord r = test::planWithStandardMaths(test::fullResolutionInputs(640, 480, {150, 80, 10, 30, true})).record;
  // The centre's -0.0 matters for Bottom and Top, which leave cx alone: adding +0.0 to that lane
  // would turn it into +0.0 and fail the bit comparison.
  const double u = 3.25, v = -0.0, cx = -0.0, cy = 17.5;
  struct Expected {
    NeighbourSide side;
    double u, v, cx, cy;
  };
  const Expected cases[] = {
      {NeighbourSide::Right, u + r.stepRight.du, v + r.stepRight.dv, cx + r.tileSize, cy},
      {NeighbourSide::Bottom, u + r.stepBottom.du, v + r.stepBottom.dv, cx, cy + r.tileSize},
      {NeighbourSide::Left, u + r.stepLeft.du, v + r.stepLeft.dv, cx - r.tileSize, cy},
      {NeighbourSide::Top, u + r.stepTop.du, v + r.stepTop.dv, cx, cy - r.tileSize},
  };
  for (const Expected& c : cases) {
    const PackedView view = packedNeighbourViewOf(r, c.side, _mm_set_pd(v, u), _mm_set_pd(cy, cx));
    EXPECT_EQ(bitsOf(packed::lowOf(view.uv)), bitsOf(c.u));
    EXPECT_EQ(bitsOf(packed::highOf(view.uv)), bitsOf(c.v));
    EXPECT_EQ(bitsOf(packed::lowOf(view.centre)), bitsOf(c.cx));
    EXPECT_EQ(bitsOf(packed::highOf(view.centre)), bitsOf(c.cy));
  }
}

// ---- Whole kernels: the sampler's calls and the output pixel's bytes.

struct SamplerLog {
  int calls = 0;
  FixedPosition positions[2] = {};
};

// Writes a pixel that depends on the position, with alphas of 0, full, partial and (float) NaN
// and -0.0, so that clip, fade and blend all take their every branch; fails one call in 16.
template <typename Pixel>
int32_t hashingSampler(void* effectRef, int32_t x, int32_t y, const SampleParams*, void* pixel) {
  auto& log = *static_cast<SamplerLog*>(effectRef);
  // Calls past the second are counted but not stored, so a kernel that samples too often still
  // shows in the count without writing past the array.
  if (log.calls < 2) log.positions[log.calls] = {x, y};
  ++log.calls;
  // The pixel depends on the position alone, so two kernels asking for the same position get the
  // same pixel. Going through uint32_t keeps a negative coordinate from filling the upper half
  // with sign bits.
  const uint64_t h = (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
  auto& out = *static_cast<Pixel*>(pixel);
  // Bits 60 to 62 give 0 to 7, one index for each of the eight alphas below.
  const unsigned pick = (h >> 60) & 7;
  if constexpr (std::is_same_v<Pixel, PixelFloat>) {
    const float alphas[] = {0.0f, 1.0f, 0.5f, float((h >> 8) & 0xFFFF) / 65535.0f, -0.0f, 1.0f, std::nanf(""), 0.25f};
    // A blue above 1 would reveal a clamp in only one of the kernels.
    out = {alphas[pick], float(h & 0xFF) / 255.0f, float((h >> 16) & 0xFF) / 255.0f, 1.5f};
  } else {
    using Channel = decltype(out.alpha);
    const uint32_t full = std::is_same_v<Pixel, Pixel8> ? kFull8 : kFull16;
    // The remainder by full + 1 keeps a value within 0 to full, both included. The alphas 1 and
    // full - 1 sit right beside the transparent and opaque shortcuts of a blend.
    const uint32_t alphas[] = {0, full, full / 2, uint32_t(h % (full + 1)), 1, full, full - 1, uint32_t((h >> 20) % (full + 1))};
    out = {Channel(alphas[pick]), Channel((h >> 8) % (full + 1)), Channel((h >> 24) % (full + 1)),
           Channel((h >> 40) % (full + 1))};
  }
  // The pixel is already written when the call reports failure, so the kernels must also agree on
  // what they do with it.
  return (h & 15) == 0 ? 7 : 0;
}

// The record comes by value because the sampler and its log are replaced for the two runs. Both
// outputs start as before, so a kernel that leaves its pixel untouched can be compared as well.
template <typename Pixel, typename Kernel>
void expectKernelsAgree(Kernel fast, Kernel scalar, TileMapRecord r, int32_t x, int32_t y, const Pixel& before) {
  SamplerLog fastLog, scalarLog;
  r.sampleFn = &hashingSampler<Pixel>;
  Pixel fastOut = before, scalarOut = before;
  r.effectRef = &fastLog;
  const int32_t fastResult = fast(&r, x, y, nullptr, &fastOut);
  r.effectRef = &scalarLog;
  const int32_t scalarResult = scalar(&r, x, y, nullptr, &scalarOut);
  ASSERT_EQ(fastResult, scalarResult) << x << ", " << y;
  ASSERT_EQ(fastLog.calls, scalarLog.calls) << x << ", " << y;
  for (int i = 0; i < fastLog.calls && i < 2; ++i) ASSERT_EQ(fastLog.positions[i], scalarLog.positions[i]) << x << ", " << y;
  // Bytes are compared because float pixels may hold NaN, which == would reject, or -0.0, which it
  // would take for 0.0.
  ASSERT_EQ(std::memcmp(&fastOut, &scalarOut, sizeof(Pixel)), 0) << x << ", " << y;
}

TEST(PackedTileMappingTest, KernelsMatchTheirScalarFormsOnRandomRecordsAndPixels) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> scale(-400, 400), angle(-720, 720), tile(0.5, 120);
  std::uniform_int_distribution<int32_t> size(1, 4000), origin(-3000, 3000), any(kInt32Min, kInt32Max);
  std::uniform_int_distribution<int> ratio(1, 4), coin(0, 99);
  for (int render = 0; render < 400; ++render) {
    TileRenderInputs in = test::fullResolutionInputs(size(random), size(random),
                                                     {scale(random), scale(random), tile(random), angle(random), true});
    if (coin(random) < 20) in.paramValues.horizontalScalePct *= 1e-3;  // fade bands and radii far out
    in.downsampleX = {ratio(random), uint32_t(ratio(random))};
    in.downsampleY = {ratio(random), uint32_t(ratio(random))};
    in.pixelAspect = {ratio(random), uint32_t(ratio(random))};
    // The planner gets both render paths, and the origins below shift the fixed offsets, now and
    // then from the very lowest int32.
    in.smartRender = coin(random) < 70;
    in.inputOriginX = origin(random);
    in.outputOriginY = coin(random) < 5 ? kInt32Min : origin(random);
    TileRenderPlan plan = test::planWithStandardMaths(in);
    // Other modes have no tile mapping to run, so these renders add no pixels to the test.
    if (plan.mode != TileRenderMode::MapTiles) continue;
    // Positions reach about one input size beyond the image on either side; one pixel in a hundred
    // comes from the whole int32 range to drive the sums into saturation.
    std::uniform_int_distribution<int32_t> nearX(-in.inputWidth, 2 * in.inputWidth), nearY(-in.inputHeight, 2 * in.inputHeight);
    for (int pixel = 0; pixel < 2500; ++pixel) {
      const bool far = coin(random) == 0;
      const int32_t x = far ? any(random) : nearX(random);
      const int32_t y = far ? any(random) : nearY(random);
      expectKernelsAgree<Pixel8>(&plainTileKernel, &scalarPlainTileKernel, plan.record, x, y, {1, 2, 3, 4});
      TileMapRecord r = plan.record;
      // Setting the flags after planning reaches their combinations with geometry planned for
      // overlapping tiles. The plain kernels above use the record as planned.
      r.cutTiles = coin(random) < 90;
      r.overlap = coin(random) < 60;
      expectKernelsAgree<Pixel8>(&cutTileKernel8, &scalarCutTileKernel8, r, x, y, {9, 8, 7, 6});
      expectKernelsAgree<Pixel16>(&cutTileKernel16, &scalarCutTileKernel16, r, x, y, {9, 8, 7, 6});
      expectKernelsAgree<PixelFloat>(&cutTileKernelFloat, &scalarCutTileKernelFloat, r, x, y, {0.5f, -0.0f, 2.0f, 0.25f});
      // A failed ASSERT leaves only expectKernelsAgree, so the loops must be ended here.
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tesselon
