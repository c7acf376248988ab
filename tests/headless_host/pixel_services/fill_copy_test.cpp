// The host's fill and copy: null rectangles mean the whole world, rectangles are clipped to
// their worlds, colours reach every depth, and faults and the log behave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/driver/host_context.h"
#include "headless_host/driver/world.h"
#include "pixel_test_support.h"

namespace tesselon::headless {
namespace {

// Compares bytes, so float channels must match exactly, down to the sign of a zero.
template <class Pixel>
bool samePixel(const Pixel& a, const Pixel& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Fills every byte of every pixel with a marker, so that untouched pixels show.
void mark(World& world) {
  // Covers only the pixels of each row and leaves the row padding alone, which paddingUntouched
  // checks separately.
  for (int32_t y = 0; y < world.height(); ++y) {
    std::memset(world.row(y), 0x3C, size_t(world.width()) * bytesPerPixel(world.depth()));
  }
}

// True only if every byte still holds the marker, so a write to a single channel is noticed.
bool isMarked(const World& world, int32_t x, int32_t y) {
  const size_t n = bytesPerPixel(world.depth());
  const std::byte* p = world.row(y) + size_t(x) * n;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != std::byte{0x3C}) return false;
  }
  return true;
}

// True for transparent black, alpha included. In a float world, all bytes zero is the value 0.0 in
// each channel.
bool isZero(const World& world, int32_t x, int32_t y) {
  const size_t n = bytesPerPixel(world.depth());
  const std::byte* p = world.row(y) + size_t(x) * n;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != std::byte{0}) return false;
  }
  return true;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// With withRect false, a null rectangle is passed and rect is ignored.
struct FillCase {
  std::string name;
  PixelDepth depth;
  bool withRect;
  PF_Rect rect;
  Rect expectFilled;
};

class FillClearing : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillClearing, NullColourClearsTheClippedRectangleOnly) {
  const FillCase& c = GetParam();
  HostContext host;
  // The origin (3, -2) must not shift the fill: rectangles count in the world's own pixels, from
  // (0, 0).
  World world(c.depth, 6, 4, testing::worldOptions(12, 3, -2));
  mark(world);
  ASSERT_EQ(callbacks::fill(host.effectRef(), nullptr, c.withRect ? &c.rect : nullptr, world.record()), 0);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      const bool inside = x >= c.expectFilled.left && x < c.expectFilled.right && y >= c.expectFilled.top &&
                          y < c.expectFilled.bottom;
      // Pixels outside are checked as well, so a fill that reaches too far fails just like one
      // that stops short.
      EXPECT_TRUE(inside ? isZero(world, x, y) : isMarked(world, x, y)) << x << "," << y;
    }
  }
  EXPECT_TRUE(world.paddingUntouched());
  const auto calls = host.log.callsTo("fill");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].isNull("color"));
  EXPECT_EQ(calls[0].isNull("dst_rect"), !c.withRect);
  EXPECT_EQ(calls[0].address("world"), world.record());
}

// ClippedFloat asks for {-5, 2, 100, 90} and gets {0, 2, 6, 4} in a 6 x 4 world. Outside16 starts
// at column 7, beyond the last column 5. Inverted8 has its left edge at 4 and its right at 1: that
// counts as empty, and the edges are not swapped. Both empty fills still succeed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillClearing,
    ::testing::Values(FillCase{"Whole8", PixelDepth::Eight, false, {}, Rect{0, 0, 6, 4}},
                      FillCase{"Whole16", PixelDepth::Sixteen, false, {}, Rect{0, 0, 6, 4}},
                      FillCase{"WholeFloat", PixelDepth::Float, false, {}, Rect{0, 0, 6, 4}},
                      FillCase{"Inner8", PixelDepth::Eight, true, {1, 1, 4, 3}, Rect{1, 1, 4, 3}},
                      FillCase{"ClippedFloat", PixelDepth::Float, true, {-5, 2, 100, 90}, Rect{0, 2, 6, 4}},
                      FillCase{"Outside16", PixelDepth::Sixteen, true, {7, 0, 9, 4}, Rect{}},
                      FillCase{"Inverted8", PixelDepth::Eight, true, {4, 3, 1, 1}, Rect{}}),
    [](const auto& info) { return info.param.name; });

// The world decides the depth written, not the function: fill takes an 8-bit colour and fill16 a
// 16-bit one, and each works on all three depths.
TEST(FillColour, ReachesEveryDepthScaledToItsFull) {
  HostContext host;
  World w8(PixelDepth::Eight, 2, 2), w16(PixelDepth::Sixteen, 2, 2), wf(PixelDepth::Float, 2, 2);
  const PF_Pixel colour{255, 0, 51, 128};
  for (World* w : {&w8, &w16, &wf}) ASSERT_EQ(callbacks::fill(host.effectRef(), &colour, nullptr, w->record()), 0);
  EXPECT_TRUE(samePixel(w8.pixel8(1, 1), colour));
  // Full is 255 in 8 bits and 32768 in 16 bits, and values are rounded: 51 x 32768 / 255 = 6553.6
  // gives 6554, and 128 x 32768 / 255 = 16448.25 gives 16448. In float the same 51 becomes 51 /
  // 255 = 0.2.
  EXPECT_TRUE(samePixel(w16.pixel16(1, 1), PF_Pixel16{32768, 0, 6554, 16448}));
  EXPECT_FLOAT_EQ(wf.pixelFloat(0, 1).alpha, 1.0f);
  EXPECT_FLOAT_EQ(wf.pixelFloat(0, 1).green, 0.2f);

  const PF_Pixel16 deep{32768, 16384, 0, 32768};
  for (World* w : {&w8, &w16, &wf}) ASSERT_EQ(callbacks::fill16(host.effectRef(), &deep, nullptr, w->record()), 0);
  // Going down, 16384 is half of full: 127.5 in 8 bits, rounded up to 128, and exactly 0.5 in
  // float.
  EXPECT_TRUE(samePixel(w8.pixel8(0, 0), PF_Pixel{255, 128, 0, 255}));
  EXPECT_TRUE(samePixel(w16.pixel16(0, 0), deep));
  EXPECT_FLOAT_EQ(wf.pixelFloat(1, 0).red, 0.5f);
  EXPECT_EQ(host.log.count("fill16"), 3u);
}

TEST(FillFaults, InjectedErrorWritesNothingAndForeignWorldsAreRefused) {
  HostContext host;
  World world(PixelDepth::Eight, 3, 3);
  mark(world);
  // One fault covers both fill and fill16.
  host.faults.failFill(PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(callbacks::fill(host.effectRef(), nullptr, nullptr, world.record()), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(callbacks::fill16(host.effectRef(), nullptr, nullptr, world.record()), PF_Err_OUT_OF_MEMORY);
  EXPECT_TRUE(isMarked(world, 1, 1));
  EXPECT_EQ(host.log.callsTo("fill").at(0).result, PF_Err_OUT_OF_MEMORY);
  // The copy has the same size and pixel pointer as the real record and differs only in
  // reserved_long3. With that field cleared the host no longer accepts it as one of its worlds.
  PF_EffectWorld foreign = *world.record();
  foreign.reserved_long3 = 0;
  // The reset has to come first, or the injected error would be returned in place of the refusal.
  host.faults.reset();
  EXPECT_EQ(callbacks::fill(host.effectRef(), nullptr, nullptr, &foreign), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::fill(nullptr, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(isMarked(world, 1, 1));
}

// A source of 5 x 4 pixels, each carrying its coordinates, copied into a marked 6 x 5 world.
struct CopyCase {
  std::string name;
  // With a flag false, null is passed for that rectangle and the value given here is ignored.
  bool withSrcRect, withDstRect;
  PF_Rect srcRect, dstRect;
  Rect written;  // destination pixels the copy writes; source = destination + (dx, dy)
  // The offset is the source corner minus the destination corner: for InnerToInner, 1 - 3 = -2 and
  // 1 - 2 = -1.
  int32_t dx, dy;
};

class CopyRectangles : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRectangles, CopiesTheOverlapAndClearsWhereTheSourceIsOutside) {
  const CopyCase& c = GetParam();
  for (PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
    SCOPED_TRACE(depthName(depth));
    HostContext host;
    // The two worlds have different origins, yet the expected offsets come from the rectangles
    // alone: origins play no part in a copy.
    World src(depth, 5, 4, testing::worldOptions(4, 10));
    World dst(depth, 6, 5, testing::worldOptions(8, 0, -3));
    const size_t n = bytesPerPixel(depth);
    for (int32_t y = 0; y < 4; ++y) {
      // Each pixel's bytes hold 1 + x + 10y, from 1 to 35. The values are all different and are
      // neither 0 nor the marker 0x3C (60), so copied, cleared and untouched pixels cannot be
      // confused.
      for (int32_t x = 0; x < 5; ++x) std::memset(src.row(y) + size_t(x) * n, 1 + x + 10 * y, n);
    }
    mark(dst);
    PF_Rect srcRect = c.srcRect, dstRect = c.dstRect;
    ASSERT_EQ(callbacks::copy(host.effectRef(), src.record(), dst.record(), c.withSrcRect ? &srcRect : nullptr,
                              c.withDstRect ? &dstRect : nullptr),
              0);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y);
        const bool written = x >= c.written.left && x < c.written.right && y >= c.written.top && y < c.written.bottom;
        if (!written) {
          EXPECT_TRUE(isMarked(dst, x, y));
          continue;
        }
        const int32_t sx = x + c.dx, sy = y + c.dy;
        // Inside the written rectangle but outside the 5 x 4 source, the copy must clear the pixel
        // and not skip it.
        if (sx < 0 || sy < 0 || sx >= 5 || sy >= 4) {
          EXPECT_TRUE(isZero(dst, x, y));
        } else {
          EXPECT_EQ(std::memcmp(dst.row(y) + size_t(x) * n, src.row(sy) + size_t(sx) * n, n), 0);
        }
      }
    }
    EXPECT_TRUE(dst.paddingUntouched());
    const auto calls = host.log.callsTo("copy");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address("src"), src.record());
    EXPECT_EQ(calls[0].address("dst"), dst.record());
    if (c.withSrcRect) {
      EXPECT_EQ(calls[0].rect("src_rect"), Rect::from(c.srcRect));
    }
    EXPECT_EQ(calls[0].isNull("dst_rect"), !c.withDstRect);
  }
}

// With whole worlds, column 5 and row 4 of the larger destination stay marked. In
// DestinationClipped, {-2, 3, 3, 7} is cut to {0, 3, 3, 5}, and the source moves along with it:
// pixel (0, 3) comes from (2, 0). In SourceBeyondTheInput, pixel (3, 0) would come from column 5,
// which does not exist, and is cleared. SmallerRectangleWins copies 2 x 2 pixels without
// stretching.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRectangles,
    ::testing::Values(
        CopyCase{"WholeWorlds", false, false, {}, {}, Rect{0, 0, 5, 4}, 0, 0},
        CopyCase{"InnerToInner", true, true, {1, 1, 3, 3}, {3, 2, 5, 4}, Rect{3, 2, 5, 4}, -2, -1},
        // The source reaches left of and above the input: those pixels become transparent.
        CopyCase{"SourceBeforeTheInput", true, true, {-2, -1, 4, 3}, {0, 0, 6, 4}, Rect{0, 0, 6, 4}, -2, -1},
        CopyCase{"SourceBeyondTheInput", true, true, {2, 1, 8, 6}, {0, 0, 6, 5}, Rect{0, 0, 6, 5}, 2, 1},
        CopyCase{"DestinationClipped", true, true, {0, 0, 5, 4}, {-2, 3, 3, 7}, Rect{0, 3, 3, 5}, 2, -3},
        CopyCase{"DestinationOutside", true, true, {0, 0, 5, 4}, {6, 0, 9, 4}, Rect{}, 0, 0},
        CopyCase{"SmallerRectangleWins", true, true, {0, 0, 2, 2}, {1, 1, 6, 5}, Rect{1, 1, 3, 3}, -1, -1}),
    [](const auto& info) { return info.param.name; });

TEST(CopyWithinOneWorld, OverlappingRectanglesMoveLikeMemmove) {
  World world(PixelDepth::Eight, 6, 6);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) world.pixel8(x, y) = {255, A_u_char(x), A_u_char(y), 0};
  }
  // The block is 2 wide and 3 high. The diagonal shifts by one overlap it, so copying in a fixed
  // order would overwrite source pixels before they are read in one of the two directions. The
  // shifts by two columns land right beside it and must leave no gap. All four targets lie inside
  // the 6 x 6 world.
  for (auto [dx, dy] : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{2, 0}, std::pair{-2, 0}}) {
    World copyOf(PixelDepth::Eight, 6, 6);
    // Copies all six rows in one go, which works because both worlds have the same size and
    // options and so the same row stride.
    std::memcpy(copyOf.row(0), world.row(0), size_t(world.rowBytes()) * 6);
    PF_Rect from{2, 1, 4, 4};
    PF_Rect to{2 + dx, 1 + dy, 4 + dx, 4 + dy};
    // Passing no effect reference shows that copy also works without a host.
    ASSERT_EQ(callbacks::copy(nullptr, copyOf.record(), copyOf.record(), &from, &to), 0);
    for (int32_t y = 1; y < 4; ++y) {
      for (int32_t x = 2; x < 4; ++x) {
        // The pixels still carry their old coordinates, so each must show the position it was
        // moved from.
        EXPECT_EQ(copyOf.pixel8(x + dx, y + dy).red, x) << dx << "," << dy;
        EXPECT_EQ(copyOf.pixel8(x + dx, y + dy).green, y) << dx << "," << dy;
      }
    }
  }
}

TEST(CopyFaults, InjectedErrorAndMismatchedDepthsWriteNothing) {
  HostContext host;
  World src(PixelDepth::Sixteen, 3, 3), dst(PixelDepth::Sixteen, 3, 3), dst8(PixelDepth::Eight, 3, 3);
  mark(dst);
  mark(dst8);
  host.faults.failCopy(PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(callbacks::copy(host.effectRef(), src.record(), dst.record(), nullptr, nullptr), PF_Err_OUT_OF_MEMORY);
  host.faults.reset();
  // A copy between depths is refused, not converted, unlike a fill, which takes its colour to any
  // depth.
  EXPECT_EQ(callbacks::copy(host.effectRef(), src.record(), dst8.record(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(callbacks::copy(host.effectRef(), nullptr, dst.record(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(isMarked(dst, 2, 2));
  EXPECT_TRUE(isMarked(dst8, 0, 0));
  // The failed and refused calls are logged too, since each was made with a valid host.
  EXPECT_EQ(host.log.count("copy"), 3u);
}

}  // namespace
}  // namespace tesselon::headless
