/*
 * Checks two scalar decisions of the tile kernels against tables of worked values: which
 * neighbouring tile a position takes when tiles overlap, and how far the edge fade has fallen
 * there. Both tables feed value-parameterised suites, so a row runs as a test of its own and
 * shares no state with the others. Results are compared exactly, so even a reordering of the
 * fade's floating-point steps can fail a row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tile_kernels.h"

namespace tesselon {
namespace {

struct SideCase {
  bool overlap;
  double lx, ly;
  NeighbourSide expected;
};

// Positive ly is towards Bottom. Ties have no common winner: Right beats Bottom at (5, 5), yet Top
// beats Right at (5, -5).
const SideCase kSideCases[] = {
    {true, 0, 0, NeighbourSide::None},  // the tile's centre
    {false, 8, 0, NeighbourSide::None},
    {true, 8, 0, NeighbourSide::Right},
    {true, 0, 8, NeighbourSide::Bottom},
    {true, -8, 0, NeighbourSide::Left},
    {true, 0, -8, NeighbourSide::Top},
    // On the diagonals.
    {true, 5, 5, NeighbourSide::Right},
    {true, -5, -5, NeighbourSide::Top},
    {true, 5, -5, NeighbourSide::Top},
    {true, -5, 5, NeighbourSide::Left},
    {true, std::numeric_limits<double>::quiet_NaN(), 3, NeighbourSide::None},
};

class NeighbourSideTest : public testing::TestWithParam<SideCase> {};

TEST_P(NeighbourSideTest, PicksTheNearestEdge) {
  const SideCase& c = GetParam();
  EXPECT_EQ(neighbourSideOf(c.overlap, c.lx, c.ly), c.expected) << "(" << c.lx << ", " << c.ly << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, NeighbourSideTest, testing::ValuesIn(kSideCases));

struct FadeCase {
  double u, v, factor;
  // By default the fade band is 1.414 wide: 10.5 lies 0.5 past halfTile, giving 1 - 0.5 / 1.414 =
  // 0.6464, and its square 0.4178 when both axes do.
  double fadeRateX = 1 / 1.414, fadeRateY = 1 / 1.414;
};

const FadeCase kFadeCases[] = {
    {9.5, 3, 1},
    {10, -10, 1},  // up to halfTile nothing fades
    {10.5, 0, 0.6463932107496464},
    {-10.5, 0, 0.6463932107496464},
    {10.5, 10.5, 0.4178241829032368},
    {0, -10.5, 0.6463932107496464},
    // Each axis by its own rate: (1 - 0.5 x 1) x (1 - 3 x 0.25), exact in binary. Either rate in
    // the other axis gives -1 or 0.21875.
    {-10.5, 13, 0.125, 1, 0.25},
};

class EdgeFadeTest : public testing::TestWithParam<FadeCase> {};

TEST_P(EdgeFadeTest, FallsLinearlyPastHalfTileInBothAxes) {
  TileMapRecord r;
  r.halfTile = 10;
  const FadeCase& c = GetParam();
  r.fadeRateX = c.fadeRateX;
  r.fadeRateY = c.fadeRateY;
  EXPECT_EQ(edgeFadeFactor(r, c.u, c.v), c.factor) << "(" << c.u << ", " << c.v << ")";
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeFadeTest, testing::ValuesIn(kFadeCases));

}  // namespace
}  // namespace tesselon
