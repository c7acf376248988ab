// The smart-render callbacks: layer checkouts in layer coordinates, the pixels handed out for
// a checkout id, the output world, and their faults.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"

namespace tesselon::headless {
namespace {

using namespace callbacks;

// Builds a request for all four channels; the fields not set here, such as
// preserve_rgb_of_zero_alpha, stay zero.
PF_RenderRequest requestFor(Rect rect, PF_Field field = PF_Field_FRAME) {
  PF_RenderRequest req{};
  req.rect = rect.toLRect();
  req.field = field;
  req.channel_mask = PF_ChannelMask_ARGB;
  return req;
}

class SmartRenderCallbacks : public ::testing::Test {
 protected:
  // The input has 12 bytes of padding per row and its origin at (-5, 7), so its 40 x 30 pixels
  // cover (-5, 7, 35, 37) in layer coordinates. Red holds the column and green the row, which lets
  // a test tell from one pixel where a pointer leads.
  SmartRenderCallbacks() : input(PixelDepth::Eight, 40, 30, WorldOptions{12, -5, 7, std::nullopt}) {
    for (int32_t y = 0; y < input.height(); ++y) {
      for (int32_t x = 0; x < input.width(); ++x) input.pixel8(x, y) = PF_Pixel{255, A_u_char(x), A_u_char(y), 0};
    }
    host.session.input = &input;
    host.session.output = &output;
    // Differs from the 40 x 30 input, so that ref_width and ref_height can be seen to come from
    // the session and not from the world.
    host.session.layerWidth = 80;
    host.session.layerHeight = 60;
    host.session.pixelAspect = PF_RationalScale{10, 11};
  }

  // Checks out layer 0 at time 0 with step 1 and scale 30; tests that need other arguments call
  // checkoutLayer directly.
  PF_Err checkout(A_long id, Rect rect, PF_CheckoutResult* result) {
    const PF_RenderRequest req = requestFor(rect);
    return checkoutLayer(host.effectRef(), 0, id, &req, 0, 1, 30, result);
  }

  HostContext host;
  World input;
  World output{PixelDepth::Eight, 8, 8};
};

struct RectCase {
  Rect request;
  Rect result;  // the part of the request that the layer at (-5, 7, 35, 37) covers
};

class CheckoutRectangles : public SmartRenderCallbacks, public ::testing::WithParamInterface<RectCase> {};

TEST_P(CheckoutRectangles, AreInLayerCoordinates) {
  // max_result_rect is the whole layer whatever was requested, even when nothing overlaps.
  // result_rect is the overlap: {30, 30, 50, 50} against {-5, 7, 35, 37} leaves {30, 30, 35, 37}.
  PF_CheckoutResult result{};
  ASSERT_EQ(checkout(3, GetParam().request, &result), PF_Err_NONE);
  EXPECT_EQ(Rect::from(result.max_result_rect), (Rect{-5, 7, 35, 37}));
  EXPECT_EQ(Rect::from(result.result_rect), GetParam().result);
  EXPECT_EQ(result.ref_width, 80);
  EXPECT_EQ(result.ref_height, 60);
  EXPECT_EQ(result.par.num, 10);
  EXPECT_EQ(result.par.den, 11u);
  // The session keeps the request as it was asked, not clipped to the layer.
  EXPECT_EQ(host.session.checkouts.at(3), GetParam().request);
}

// Right and bottom edges are exclusive, so a request starting at x = 35 misses the layer, and {0,
// 0, 1, 1} ends above its top at y = 7. A request of zero width is empty as well.
INSTANTIATE_TEST_SUITE_P(Requests, CheckoutRectangles,
                         ::testing::Values(RectCase{{0, 0, 1, 1}, {}}, RectCase{{-5, 7, -4, 8}, {-5, 7, -4, 8}},
                                           RectCase{{-5, 7, 35, 37}, {-5, 7, 35, 37}},
                                           RectCase{{-100, -100, 100, 100}, {-5, 7, 35, 37}},
                                           RectCase{{0, 10, 20, 20}, {0, 10, 20, 20}},
                                           RectCase{{30, 30, 50, 50}, {30, 30, 35, 37}},
                                           RectCase{{35, 7, 50, 37}, {}}, RectCase{{10, 10, 10, 20}, {}}));

// A layer placed near the int32 limit: its right and bottom edges are held at the limit
// instead of wrapping to negative numbers.
TEST_F(SmartRenderCallbacks, LayerAtTheInt32LimitKeepsItsRectangle) {
  // The 40 x 30 world has only 10 columns and 3 rows left before INT32_MAX, so origin plus size
  // would overflow on both axes.
  input.setOrigin(INT32_MAX - 10, INT32_MAX - 3);
  PF_CheckoutResult result{};
  ASSERT_EQ(checkout(4, Rect{INT32_MAX - 20, INT32_MAX - 20, INT32_MAX, INT32_MAX}, &result), PF_Err_NONE);
  EXPECT_EQ(Rect::from(result.max_result_rect), (Rect{INT32_MAX - 10, INT32_MAX - 3, INT32_MAX, INT32_MAX}));
  EXPECT_EQ(Rect::from(result.result_rect), (Rect{INT32_MAX - 10, INT32_MAX - 3, INT32_MAX, INT32_MAX}));
}

// Rows of 16-bit and float worlds start aligned for their channels; padding that would
// misalign them is refused when the world is made.
TEST(WorldRows, PaddingThatMisalignsChannelsIsRefused) {
  auto padded = [](int32_t bytes) {
    WorldOptions options;
    options.rowPadding = bytes;
    return options;
  };
  // A row is 3 pixels plus padding. At 16 bits, 24 + 6 = 30 bytes keeps two-byte channels aligned
  // and 24 + 3 = 27 does not. In float, 48 + 12 = 60 is a multiple of four and 48 + 6 = 54 is not.
  // 8-bit rows accept an odd padding.
  EXPECT_NO_THROW(World(PixelDepth::Eight, 3, 2, padded(3)));
  EXPECT_NO_THROW(World(PixelDepth::Sixteen, 3, 2, padded(6)));
  EXPECT_NO_THROW(World(PixelDepth::Float, 3, 2, padded(12)));
  EXPECT_THROW(World(PixelDepth::Sixteen, 3, 2, padded(3)), std::invalid_argument);
  EXPECT_THROW(World(PixelDepth::Float, 3, 2, padded(6)), std::invalid_argument);
}

TEST_F(SmartRenderCallbacks, CheckoutLayerLogsTheWholeRequest) {
  PF_RenderRequest req = requestFor(Rect{1, 2, 3, 4}, PF_Field_UPPER);
  req.channel_mask = PF_ChannelMask_ALPHA;
  req.preserve_rgb_of_zero_alpha = 1;
  PF_CheckoutResult result{};
  // The time arguments 12, 2 and 24 all differ, so a swapped pair would show in the log.
  ASSERT_EQ(checkoutLayer(host.effectRef(), 0, 9999, &req, 12, 2, 24, &result), PF_Err_NONE);
  const auto calls = host.log.callsTo("checkout_layer");
  ASSERT_EQ(calls.size(), 1u);
  const LoggedCall& c = calls[0];
  EXPECT_EQ(c.integer("index"), 0);
  EXPECT_EQ(c.integer("checkout_id"), 9999);
  EXPECT_EQ(c.rect("rect"), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(c.integer("field"), PF_Field_UPPER);
  EXPECT_EQ(c.integer("channel_mask"), PF_ChannelMask_ALPHA);
  EXPECT_EQ(c.integer("preserve_rgb_of_zero_alpha"), 1);
  EXPECT_EQ(c.integer("what_time"), 12);
  EXPECT_EQ(c.integer("time_step"), 2);
  EXPECT_EQ(c.integer("time_scale"), 24);
  EXPECT_EQ(c.address("checkout_result"), &result);
}

TEST_F(SmartRenderCallbacks, RefusedCheckoutsWriteNothing) {
  // The fault is tied to checkout id 9999, which is why id 0 still succeeds below.
  host.faults.failCheckoutLayer(9999, 33);
  PF_CheckoutResult result;
  // A known fill makes a write to the result visible in the byte comparison.
  std::memset(&result, 0xCD, sizeof result);
  const PF_CheckoutResult before = result;
  EXPECT_EQ(checkout(9999, Rect{0, 0, 1, 1}, &result), 33);
  EXPECT_EQ(std::memcmp(&result, &before, sizeof result), 0);
  // A refused checkout is not recorded, so the session has no request for this id.
  EXPECT_EQ(host.session.checkouts.count(9999), 0u);
  EXPECT_EQ(checkout(0, Rect{0, 0, 1, 1}, &result), PF_Err_NONE);  // other ids still work

  const PF_RenderRequest req = requestFor(Rect{0, 0, 1, 1});
  // A layer index other than 0 has its own error. The calls after it each spoil one argument and
  // get the general parameter error; id -1 is refused although id 0 is valid.
  EXPECT_EQ(checkoutLayer(host.effectRef(), 1, 5, &req, 0, 1, 30, &result), PF_Err_INVALID_INDEX);
  EXPECT_EQ(checkoutLayer(host.effectRef(), 0, 5, nullptr, 0, 1, 30, &result), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(checkoutLayer(host.effectRef(), 0, 5, &req, 0, 1, 30, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(checkoutLayer(host.effectRef(), 0, -1, &req, 0, 1, 30, &result), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(checkoutLayer(nullptr, 0, 5, &req, 0, 1, 30, &result), PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(SmartRenderCallbacks, LayerPixelsAreTheWholeInputForTheWholeLayer) {
  PF_CheckoutResult result{};
  ASSERT_EQ(checkout(0, Rect{-5, 7, 35, 37}, &result), PF_Err_NONE);
  PF_EffectWorld* pixels = nullptr;
  ASSERT_EQ(checkoutLayerPixels(host.effectRef(), 0, &pixels), PF_Err_NONE);
  // A checkout of the whole layer hands out the input's own record, not a view or a copy.
  EXPECT_EQ(pixels, input.record());
  EXPECT_EQ(checkinLayerPixels(host.effectRef(), 0), PF_Err_NONE);
}

TEST_F(SmartRenderCallbacks, LayerPixelsOfAPartialRequestViewThatPart) {
  PF_CheckoutResult result{};
  // The bottom edge 50 is clipped to the layer's 37, so the view is 20 wide and 37 - 10 = 27 high.
  ASSERT_EQ(checkout(4, Rect{0, 10, 20, 50}, &result), PF_Err_NONE);
  PF_EffectWorld* view = nullptr;
  ASSERT_EQ(checkoutLayerPixels(host.effectRef(), 4, &view), PF_Err_NONE);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view, input.record());
  EXPECT_EQ(view->width, 20);
  EXPECT_EQ(view->height, 27);
  EXPECT_EQ(view->origin_x, 0);
  EXPECT_EQ(view->origin_y, 10);
  // The view keeps the input's row length, 40 * 4 + 12 = 172 bytes, so its rows must be stepped by
  // rowbytes and not by its width.
  EXPECT_EQ(view->rowbytes, input.rowBytes());
  // The extent hint counts from the view's own corner, while origin_x and origin_y place that
  // corner in the layer.
  EXPECT_EQ(Rect::from(view->extent_hint), (Rect{0, 0, 20, 27}));
  EXPECT_EQ(depthOfWorld(view), PixelDepth::Eight);
  // Layer point (0, 10) is input pixel (5, 3).
  const PF_Pixel* first = reinterpret_cast<const PF_Pixel*>(view->data);
  EXPECT_EQ(first->red, 5);
  EXPECT_EQ(first->green, 3);
}

TEST_F(SmartRenderCallbacks, LayerPixelsNeedAnEarlierCheckoutAndObeyFaults) {
  // Starts at a real world so that a refusal, which leaves the pointer alone, can be told from an
  // answer of null.
  PF_EffectWorld* pixels = output.record();
  EXPECT_EQ(checkoutLayerPixels(host.effectRef(), 0, &pixels), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(pixels, output.record());
  EXPECT_EQ(checkinLayerPixels(host.effectRef(), 0), PF_Err_BAD_CALLBACK_PARAM);

  PF_CheckoutResult result{};
  ASSERT_EQ(checkout(0, Rect{-5, 7, 35, 37}, &result), PF_Err_NONE);
  // The two parts of the fault act separately: an error leaves the caller's pointer as it was,
  // while the flag reports success and hands out null.
  host.faults.failCheckoutLayerPixels(CheckoutFault{21, false});
  EXPECT_EQ(checkoutLayerPixels(host.effectRef(), 0, &pixels), 21);
  EXPECT_EQ(pixels, output.record());
  host.faults.failCheckoutLayerPixels(CheckoutFault{PF_Err_NONE, true});
  EXPECT_EQ(checkoutLayerPixels(host.effectRef(), 0, &pixels), PF_Err_NONE);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(checkoutLayerPixels(host.effectRef(), 0, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(SmartRenderCallbacks, OutputIsTheSessionsOutputWorld) {
  struct Case {
    CheckoutFault fault;
    bool withOutput;
    PF_Err expected;
    bool handsOutWorld;
    bool written;
  };
  for (const Case& c : {Case{{}, true, PF_Err_NONE, true, true}, Case{{}, false, PF_Err_NONE, false, true},
                        Case{{9, false}, true, 9, false, false}, Case{{PF_Err_NONE, true}, true, PF_Err_NONE, false, true}}) {
    host.faults.failCheckoutOutput(c.fault);
    host.session.output = c.withOutput ? &output : nullptr;
    PF_EffectWorld* world = input.record();
    EXPECT_EQ(checkoutOutput(host.effectRef(), &world), c.expected);
    // Input's record is the start value, so it stands for "not written". A session without an
    // output succeeds with null, just like the null fault, and only the error case leaves the
    // pointer alone.
    PF_EffectWorld* expectedWorld = c.written ? (c.handsOutWorld ? output.record() : nullptr) : input.record();
    EXPECT_EQ(world, expectedWorld);
    EXPECT_EQ(host.log.calls().back().function, "checkout_output");
    EXPECT_EQ(host.log.calls().back().result, c.expected);
  }
}

TEST_F(SmartRenderCallbacks, GuidMixInAcceptsBytes) {
  const char bytes[] = "state";
  EXPECT_EQ(guidMixIn(host.effectRef(), sizeof bytes, bytes), PF_Err_NONE);
  // Null bytes are accepted when the size is 0 and refused when it is 4. The logged size of the
  // first call is 6, as sizeof counts the terminating zero.
  EXPECT_EQ(guidMixIn(host.effectRef(), 0, nullptr), PF_Err_NONE);
  EXPECT_EQ(guidMixIn(host.effectRef(), 4, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.log.callsTo("GuidMixInPtr").at(0).integer("buf_size"), int64_t(sizeof bytes));
}

}  // namespace
}  // namespace tesselon::headless
