// The 8-bit and 16-bit area samplers against a reference that weighs every pixel of the image
// by its coverage, exactly, over a table of positions and radii: centres, between centres,
// near and past the edges, bilinear, box and mixed.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "host_pixel_services/sampling.h"
#include "test_image.h"

namespace tesselon::pixel_services {
namespace {

using testing::TestImage;

constexpr int64_t kPx = 65536;

struct SampleCase {
  int64_t x, y, rx, ry;  // 16.16
};

std::ostream& operator<<(std::ostream& out, const SampleCase& c) {
  return out << "x " << c.x / double(kPx) << " y " << c.y / double(kPx) << " rx " << c.rx / double(kPx) << " ry "
             << c.ry / double(kPx);
}

std::vector<SampleCase> sampleCases() {
  std::vector<SampleCase> cases;
  const int64_t positions[] = {0, kPx / 2, kPx / 3, 2 * kPx, 2 * kPx + 1, 3 * kPx + 40000, 6 * kPx - 1,
                               6 * kPx, -kPx / 2, -kPx / 4, -kPx - 7, 7 * kPx + kPx / 2, 9 * kPx};
  const int64_t radii[] = {0, -kPx, kPx / 4, kPx / 2, kPx, 3 * kPx / 2 + 123};
  for (int64_t x : positions) {
    for (int64_t r : radii) {
      cases.push_back({x, (x * 3 / 5) % (5 * kPx), r, 0});
      cases.push_back({x, 4 * kPx - x / 2, 0, r});
      cases.push_back({x, x / 2 + kPx / 5, r, r / 2 + 1});
    }
  }
  return cases;
}

template <class Pixel>
void expectReference(const TestImage<Pixel>& image, const SampleCase& c, uint64_t full) {
  Pixel got{1, 2, 3, 4};
  sampleArea(image.buffer(), PF_Fixed(c.x), PF_Fixed(c.y), PF_Fixed(c.rx), PF_Fixed(c.ry), &got);
  const Pixel want = testing::referenceSample(image, c.x, c.y, c.rx, c.ry, full);
  EXPECT_EQ(got.alpha, want.alpha);
  EXPECT_EQ(got.red, want.red);
  EXPECT_EQ(got.green, want.green);
  EXPECT_EQ(got.blue, want.blue);
}

class SamplerExactness : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SamplerExactness, EightBitEqualsCoverageReference) {
  TestImage<PF_Pixel> image(7, 5, 12);
  testing::fillPattern(image);
  expectReference(image, GetParam(), 255);
}

TEST_P(SamplerExactness, SixteenBitEqualsCoverageReference) {
  TestImage<PF_Pixel16> image(7, 5, 8);
  testing::fillPattern(image);
  expectReference(image, GetParam(), 32768);
}

INSTANTIATE_TEST_SUITE_P(PositionsAndRadii, SamplerExactness, ::testing::ValuesIn(sampleCases()));

// Each box over an image of the channels' largest values everywhere, then over the pattern.
template <class Pixel>
void expectBoxesEqualReference(int64_t side, const std::vector<SampleCase>& boxes, uint64_t full,
                               const char* largestValues) {
  for (const bool largest : {true, false}) {
    TestImage<Pixel> image(side, side);
    if (largest) image.setBytes(0xFF);
    else testing::fillPattern(image);
    for (const SampleCase& c : boxes) {
      SCOPED_TRACE(::testing::Message() << (largest ? largestValues : "pattern, ") << c);
      expectReference(image, c, full);
    }
  }
}

// The sampler gathers a box's sums in 64 bits where its widths (2 rx, 2 ry in 1/65536 pixel)
// bound every sum below 2^64, and in 128 bits beyond. The bound is met first by pixels at the
// channels' largest values covering the whole box: boxes just inside it, just past it and well
// past it, over such pixels and over the pattern, must all give the reference's results. At 8
// bits the bound is 2 rx x 2 ry <= (2^64 - 1) / 255^2, about 257 x 257 pixels; at 16 bits
// (values up to 65535, beyond the host's 32768) (2^64 - 1) / 65535^2, about one pixel by one.
TEST(SamplerSumWidths, BoxesAroundTheSixtyFourBitBoundEqualTheReference) {
  const std::vector<SampleCase> eightBit = {
      {300 * kPx, 300 * kPx, 8421504, 8421504},        // inside: 16843008^2 <= 2^64 / 65025
      {300 * kPx + 77, 300 * kPx, 8421505, 8421505},   // just past
      {300 * kPx, 300 * kPx - 5, 16843008, 8421504},   // twice the bound
      {300 * kPx, 300 * kPx, 16843008, 16843008},      // four times
  };
  expectBoxesEqualReference<PF_Pixel>(600, eightBit, 255, "255 everywhere, ");
  const std::vector<SampleCase> sixteenBit = {
      {4 * kPx, 4 * kPx + kPx / 3, 32769, 0},  // inside: 65538 x 65536 <= 2^64 / 65535^2
      {4 * kPx, 4 * kPx + kPx / 3, 32770, 0},  // just past
      {4 * kPx, 4 * kPx, 32768, 32768},        // inside: 65536^2
      {4 * kPx + 9, 4 * kPx, 32769, 32769},    // just past: 65538^2
      {4 * kPx, 4 * kPx, 3 * kPx, 2 * kPx},    // well past
  };
  expectBoxesEqualReference<PF_Pixel16>(12, sixteenBit, 32768, "65535 everywhere, ");
}

}  // namespace
}  // namespace tesselon::pixel_services
