// Fill and copy at every depth: null rectangles mean the whole buffer, rectangles are clipped
// to their buffers, the source's outside becomes transparent, and a copy within one buffer
// moves like memmove. The copy spread over threads gives the same pixels as the one on the
// calling thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host_pixel_services/fill_copy.h"
#include "host_pixel_services/row_workers.h"
#include "test_image.h"

namespace tesselon::pixel_services {
namespace {

using testing::TestImage;

// The mark shows pixels that were left alone. It differs from the fill byte, from the 0 of cleared
// pixels and from every source byte in the copy cases, which lie between 1 and 35.
constexpr std::byte kMark{0x3C};
constexpr std::byte kFillByte{0x11};

// The cases run over all three pixel types.
template <class Body>
void forEachDepth(Body&& body) {
  // The zero pixel passed in matters just for its type, which the bodies take back with
  // decltype(zero).
  body(PF_Pixel{});
  body(PF_Pixel16{});
  body(PF_PixelFloat{});
}

// Copies on the calling thread, or with the rows spread over a pool's threads.
enum class CopyThreads { Calling, Pool };

template <class Pixel>
void copyWith(CopyThreads threads, const PixelBuffer<Pixel>& src, const PixelBuffer<Pixel>& dst, const PF_LRect* srcRect,
              const PF_LRect* dstRect) {
  if (threads == CopyThreads::Calling) {
    copy(src, dst, srcRect, dstRect);
    return;
  }
  RowWorkers workers(4);
  copy(src, dst, srcRect, dstRect, workers, workers.threads());
}

// Half-open: right and bottom are outside, so the empty Box{} contains no pixel and stands for
// nothing written.
struct Box {
  int32_t left, top, right, bottom;
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct FillCase {
  std::string name;
  bool withRect;
  PF_LRect rect;
  Box expectFilled;
};

class FillRectangles : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectangles, FillsTheClippedRectangleOnly) {
  const FillCase& c = GetParam();
  forEachDepth([&](auto zero) {
    using Pixel = decltype(zero);
    SCOPED_TRACE(sizeof(Pixel));
    TestImage<Pixel> image(6, 4, 12);
    image.setBytes(int(kMark));
    Pixel value;
    std::memset(static_cast<void*>(&value), int(kFillByte), sizeof value);
    fill(image.buffer(), c.withRect ? &c.rect : nullptr, value);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        EXPECT_TRUE(image.pixelBytesAre(x, y, c.expectFilled.contains(x, y) ? kFillByte : kMark)) << x << "," << y;
      }
    }
    // Bytes between the rows belong to no pixel, so the loop above would miss a fill that ran past
    // a row's end.
    EXPECT_TRUE(image.paddingUntouched());
  });
}

// Clipped: {-5, 2, 100, 90} meets the 6 x 4 image in {0, 2, 6, 4}. Inverted has right below left
// and bottom below top; it counts as empty, and its corners are not swapped.
INSTANTIATE_TEST_SUITE_P(Cases, FillRectangles,
                         ::testing::Values(FillCase{"Whole", false, {}, Box{0, 0, 6, 4}},
                                           FillCase{"Inner", true, {1, 1, 4, 3}, Box{1, 1, 4, 3}},
                                           FillCase{"Clipped", true, {-5, 2, 100, 90}, Box{0, 2, 6, 4}},
                                           FillCase{"Outside", true, {7, 0, 9, 4}, Box{}},
                                           FillCase{"Inverted", true, {4, 3, 1, 1}, Box{}}),
                         [](const auto& info) { return info.param.name; });

// A source of 5 x 4 pixels, each carrying its coordinates, copied into a marked 6 x 5 buffer.
struct CopyCase {
  std::string name;
  bool withSrcRect, withDstRect;
  PF_LRect srcRect, dstRect;
  Box written;  // destination pixels the copy writes; source = destination + (dx, dy)
  // The offset is the source corner minus the destination corner: InnerToInner starts at (1, 1) in
  // the source and (3, 2) in the destination, so dx = 1 - 3 = -2 and dy = 1 - 2 = -1.
  int32_t dx, dy;
};

class CopyRectangles : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRectangles, CopiesTheOverlapAndClearsWhereTheSourceIsOutside) {
  const CopyCase& c = GetParam();
  for (CopyThreads threads : {CopyThreads::Calling, CopyThreads::Pool}) forEachDepth([&](auto zero) {
    using Pixel = decltype(zero);
    SCOPED_TRACE(::testing::Message() << sizeof(Pixel) << (threads == CopyThreads::Pool ? " on threads" : ""));
    TestImage<Pixel> src(5, 4, 4);
    TestImage<Pixel> dst(6, 5, 8);
    for (int32_t y = 0; y < 4; ++y) {
      // Each source pixel is filled with its own byte, so (4, 3) holds 35. No two pixels share one
      // and none is 0, which tells a shifted pixel and a wrongly cleared one apart.
      for (int32_t x = 0; x < 5; ++x) std::memset(static_cast<void*>(&src.at(x, y)), 1 + x + 10 * y, sizeof(Pixel));
    }
    dst.setBytes(int(kMark));
    copyWith(threads, src.buffer(), dst.buffer(), c.withSrcRect ? &c.srcRect : nullptr,
             c.withDstRect ? &c.dstRect : nullptr);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 6; ++x) {
        SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y);
        // Three outcomes are possible: a pixel outside the written box keeps the mark, one inside
        // it whose source coordinates fall off the 5 x 4 source is all zero bytes, and the rest
        // equal their source pixel.
        if (!c.written.contains(x, y)) {
          EXPECT_TRUE(dst.pixelBytesAre(x, y, kMark));
          continue;
        }
        const int32_t sx = x + c.dx, sy = y + c.dy;
        if (sx < 0 || sy < 0 || sx >= 5 || sy >= 4) {
          EXPECT_TRUE(dst.pixelBytesAre(x, y, std::byte{0}));
        } else {
          EXPECT_TRUE(testing::samePixel(dst.at(x, y), src.at(sx, sy)));
        }
      }
    }
    EXPECT_TRUE(dst.paddingUntouched());
  });
}

// SourceBeyondTheInput reads destination (5, 4) from source (7, 5), off the source, so that pixel
// is cleared rather than left marked. In DestinationClipped, cutting two columns off the left
// moves the source start along with it: destination (0, 3) takes source (2, 0).
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRectangles,
    ::testing::Values(
        CopyCase{"WholeBuffers", false, false, {}, {}, Box{0, 0, 5, 4}, 0, 0},
        CopyCase{"InnerToInner", true, true, {1, 1, 3, 3}, {3, 2, 5, 4}, Box{3, 2, 5, 4}, -2, -1},
        // The source reaches left of and above the input: those pixels become transparent.
        CopyCase{"SourceBeforeTheInput", true, true, {-2, -1, 4, 3}, {0, 0, 6, 4}, Box{0, 0, 6, 4}, -2, -1},
        CopyCase{"SourceBeyondTheInput", true, true, {2, 1, 8, 6}, {0, 0, 6, 5}, Box{0, 0, 6, 5}, 2, 1},
        CopyCase{"DestinationClipped", true, true, {0, 0, 5, 4}, {-2, 3, 3, 7}, Box{0, 3, 3, 5}, 2, -3},
        CopyCase{"DestinationOutside", true, true, {0, 0, 5, 4}, {6, 0, 9, 4}, Box{}, 0, 0},
        CopyCase{"SmallerRectangleWins", true, true, {0, 0, 2, 2}, {1, 1, 6, 5}, Box{1, 1, 3, 3}, -1, -1}),
    [](const auto& info) { return info.param.name; });

// With the shift (1, 1), source pixel (2, 1) lands on (3, 2), which itself has to move to (4, 3).
// If (3, 2) were overwritten before it was read, (4, 3) would carry 2 and 1 instead of 3 and 2.
// The shift (-1, -1) needs the opposite order.
TEST(CopyWithinOneBuffer, OverlappingRectanglesMoveLikeMemmove) {
  for (CopyThreads threads : {CopyThreads::Calling, CopyThreads::Pool})
  for (auto [dx, dy] : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{2, 0}, std::pair{-2, 0}}) {
    TestImage<PF_Pixel> image(6, 6);
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 6; ++x) image.at(x, y) = {255, A_u_char(x), A_u_char(y), 0};
    }
    const PF_LRect from{2, 1, 4, 4};
    const PF_LRect to{2 + dx, 1 + dy, 4 + dx, 4 + dy};
    copyWith(threads, image.buffer(), image.buffer(), &from, &to);
    for (int32_t y = 1; y < 4; ++y) {
      for (int32_t x = 2; x < 4; ++x) {
        EXPECT_EQ(image.at(x + dx, y + dy).red, x) << dx << "," << dy;
        EXPECT_EQ(image.at(x + dx, y + dy).green, y) << dx << "," << dy;
      }
    }
  }
}

}  // namespace
}  // namespace tesselon::pixel_services
