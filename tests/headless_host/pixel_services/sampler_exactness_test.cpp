// The 8-bit and 16-bit area samplers against a reference that weighs every pixel of the world
// by its coverage, exactly, over a table of positions and radii: centres, between centres,
// near and past the edges, bilinear, box and mixed.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "headless_host/callbacks/samplers.h"
#include "headless_host/driver/world.h"
#include "pixel_test_support.h"

namespace tesselon::headless {
namespace {

using testing::fillPattern16;
using testing::fillPattern8;
using testing::referenceSample;

constexpr int64_t kPx = 65536;

// Positions and radii are held as 64-bit values for the reference, but the tests narrow them to
// PF_Fixed for the sampler, so each must fit in 32 bits.
struct SampleCase {
  int64_t x, y, rx, ry;  // 16.16
};

// Lets gtest print a failing case in pixels instead of raw fixed-point numbers.
std::ostream& operator<<(std::ostream& out, const SampleCase& c) {
  return out << "x " << c.x / double(kPx) << " y " << c.y / double(kPx) << " rx " << c.rx / double(kPx) << " ry "
             << c.ry / double(kPx);
}

std::vector<SampleCase> sampleCases() {
  std::vector<SampleCase> cases;
  // On the 7-pixel-wide world, column i is centred at i * kPx, so the image spans -0.5 to 6.5. The
  // table therefore hits the last centre (6), the left edge (-0.5), and points beyond the reach of
  // bilinear sampling (7.5 and 9).
  const int64_t positions[] = {0, kPx / 2, kPx / 3, 2 * kPx, 2 * kPx + 1, 3 * kPx + 40000, 6 * kPx - 1,
                               6 * kPx, -kPx / 2, -kPx / 4, -kPx - 7, 7 * kPx + kPx / 2, 9 * kPx};
  // Radii of zero or less select bilinear on that axis. kPx / 2 makes a box exactly one pixel
  // wide, and the last value leaves box edges off the pixel grid.
  const int64_t radii[] = {0, -kPx, kPx / 4, kPx / 2, kPx, 3 * kPx / 2 + 123};
  for (int64_t x : positions) {
    for (int64_t r : radii) {
      // The remainder keeps y below 5 pixels: x = 9 pixels gives 5.4, then 0.4. It also keeps the
      // sign, so negative x samples above the first row.
      cases.push_back({x, (x * 3 / 5) % (5 * kPx), r, 0});
      cases.push_back({x, 4 * kPx - x / 2, 0, r});
      // Unequal radii expose swapped axes. With r = 0 the y radius is 1, the thinnest box, beside
      // bilinear x.
      cases.push_back({x, x / 2 + kPx / 5, r, r / 2 + 1});
    }
  }
  return cases;
}

class SamplerExactness : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SamplerExactness, EightBitEqualsCoverageReference) {
  World world(PixelDepth::Eight, 7, 5, testing::worldOptions(12));
  fillPattern8(world);
  const SampleCase c = GetParam();
  // Distinct non-zero start values reveal a sampler that returns success without writing the
  // pixel.
  PF_Pixel got{1, 2, 3, 4};
  ASSERT_EQ(sampleArea8(world.record(), PF_Fixed(c.x), PF_Fixed(c.y), PF_Fixed(c.rx), PF_Fixed(c.ry), &got), 0);
  const PF_Pixel want = referenceSample<PF_Pixel>(world, c.x, c.y, c.rx, c.ry, 255);
  EXPECT_EQ(got.alpha, want.alpha);
  EXPECT_EQ(got.red, want.red);
  EXPECT_EQ(got.green, want.green);
  EXPECT_EQ(got.blue, want.blue);
}

TEST_P(SamplerExactness, SixteenBitEqualsCoverageReference) {
  World world(PixelDepth::Sixteen, 7, 5, testing::worldOptions(8));
  fillPattern16(world);
  const SampleCase c = GetParam();
  PF_Pixel16 got{1, 2, 3, 4};
  ASSERT_EQ(sampleArea16(world.record(), PF_Fixed(c.x), PF_Fixed(c.y), PF_Fixed(c.rx), PF_Fixed(c.ry), &got), 0);
  const PF_Pixel16 want = referenceSample<PF_Pixel16>(world, c.x, c.y, c.rx, c.ry, 32768);
  EXPECT_EQ(got.alpha, want.alpha);
  EXPECT_EQ(got.red, want.red);
  EXPECT_EQ(got.green, want.green);
  EXPECT_EQ(got.blue, want.blue);
}

INSTANTIATE_TEST_SUITE_P(PositionsAndRadii, SamplerExactness, ::testing::ValuesIn(sampleCases()));

}  // namespace
}  // namespace tesselon::headless
