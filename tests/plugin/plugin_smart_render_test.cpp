// The smart-render negotiation: the rectangles of pre-render, its two layer checkouts, and the
// checks smart render makes before it renders.
#include <ostream>

#include "tests/plugin/plugin_fixture.h"

namespace tesselon::plugin_test {
namespace {

// Runs pre-render on its own, so that a test can inspect the answer record before any smart render
// takes place. preRender fills the record with sentinel bytes, answerUntouched compares it with
// the same bytes, and answer reads what the plug-in wrote.
class PreRenderTest : public PluginTest {
 protected:
  // Sends only PF_Cmd_SMART_PRE_RENDER (23) for the request; the answer record starts as a sentinel.
  PF_Err preRender(World& layer, const RenderSettings& settings) {
    host.prepareRender(settings, &layer, nullptr);
    // Has to stand between prepareRender and the call: a byte that no longer holds 0x5A afterwards
    // was then written during pre-render itself.
    std::memset(host.preRenderExtra()->output, 0x5A, sizeof(PF_PreRenderOutput));
    return host.callMainEntry(PF_Cmd_SMART_PRE_RENDER, host.paramArray(), nullptr, host.preRenderExtra());
  }
  // Compares the whole record byte for byte, padding included, which works because both sides were
  // filled by memset with the same value. It means something only after preRender has run.
  bool answerUntouched() {
    PF_PreRenderOutput sentinel;
    std::memset(&sentinel, 0x5A, sizeof sentinel);
    return std::memcmp(host.preRenderExtra()->output, &sentinel, sizeof sentinel) == 0;
  }
  // Refers to the host's own record and not to a copy, so a later call changes what it shows.
  // Fields the plug-in did not write still hold 0x5A bytes.
  PF_PreRenderOutput& answer() { return *host.preRenderExtra()->output; }
};

// Rectangles are given as left, top, right, bottom, with right and bottom exclusive: a layer of 64
// × 48 is {0, 0, 64, 48}.
struct RequestCase {
  const char* name;
  int32_t layerWidth, layerHeight;
  Rect request;
  Rect expectedResult;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failures instead of its raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class PreRenderRequestTest : public PreRenderTest, public testing::WithParamInterface<RequestCase> {};

// Each edge is clamped by itself, left and right into 0 to width, top and bottom into 0 to height.
// For "right_of_layer" 2000 and 2100 both become 1920, which leaves a result of no width at the
// layer's edge, while 0 and 100 stay.
TEST_P(PreRenderRequestTest, AsksForTheWholeLayerAndClampsTheRequestIntoIt) {
  const RequestCase& c = GetParam();
  World layer(PixelDepth::Eight, c.layerWidth, c.layerHeight);
  RenderSettings settings;
  settings.request = c.request;
  ASSERT_EQ(preRender(layer, settings), PF_Err_NONE);
  const Rect layerRect{0, 0, c.layerWidth, c.layerHeight};
  EXPECT_EQ(Rect::from(answer().result_rect), c.expectedResult);
  // The largest possible result stays the full layer even where the clamped request is empty.
  EXPECT_EQ(Rect::from(answer().max_result_rect), layerRect);

  const std::vector<headless::LoggedCall> checkouts = host.log().callsTo("checkout_layer");
  // Stops the test here on any other number, since the lines below index both entries.
  ASSERT_EQ(checkouts.size(), 2u);
  // The one-pixel checkout comes first and the whole layer second. The failure cases further down
  // count on this order.
  EXPECT_EQ(checkouts[0].integer("checkout_id"), 9999);
  EXPECT_EQ(checkouts[0].rect("rect"), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(checkouts[1].integer("checkout_id"), 0);
  EXPECT_EQ(checkouts[1].rect("rect"), layerRect);
  for (const headless::LoggedCall& call : checkouts) {
    EXPECT_EQ(call.integer("index"), 0);
    EXPECT_EQ(call.integer("what_time"), settings.currentTime);
    EXPECT_EQ(call.integer("time_step"), settings.timeStep);
    EXPECT_EQ(call.integer("time_scale"), settings.timeScale);
  }
  // Pre-render only announces the layers it wants; their pixels are taken later, in smart render.
  EXPECT_EQ(host.log().count("checkout_layer_pixels"), 0u);
  expectEverySuiteReleasedOnce();
}

// Clamping neither reorders nor repairs edges: the inverted {30, 40, 20, 10} lies within 64 × 48
// on every edge and so comes back unchanged. The names become part of the test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, PreRenderRequestTest,
    testing::Values(RequestCase{"inside", 1920, 1080, {100, 100, 300, 300}, {100, 100, 300, 300}},
                    RequestCase{"over_both_sides", 1920, 1080, {-50, 10, 2000, 500}, {0, 10, 1920, 500}},
                    RequestCase{"right_of_layer", 1920, 1080, {2000, 0, 2100, 100}, {1920, 0, 1920, 100}},
                    RequestCase{"left_of_layer", 1920, 1080, {-200, 0, -100, 100}, {0, 0, 0, 100}},
                    RequestCase{"below_layer", 64, 48, {10, 60, 20, 70}, {10, 48, 20, 48}},
                    RequestCase{"empty_request", 64, 48, {10, 10, 10, 50}, {10, 10, 10, 48}},
                    RequestCase{"inverted_request", 64, 48, {30, 40, 20, 10}, {30, 40, 20, 10}},
                    RequestCase{"empty_layer", 0, 0, {100, 100, 300, 300}, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The checkouts ask for whole frames without keeping transparent colours, and pass the host's
// channel mask through, whatever the host's own request said.
TEST_F(PreRenderTest, CheckoutsAskForWholeFramesAndKeepTheChannelMask) {
  World layer(PixelDepth::Sixteen, 32, 24);
  RenderSettings settings;
  settings.field = PF_Field_UPPER;
  settings.preserveRgbOfZeroAlpha = true;
  // Only two channels, so that a mask widened to all of them would be noticed.
  settings.channelMask = PF_ChannelMask_RED | PF_ChannelMask_ALPHA;
  // Three different numbers, so that time fields passed on in the wrong order cannot go unseen.
  settings.currentTime = 7;
  settings.timeStep = 2;
  settings.timeScale = 24;
  ASSERT_EQ(preRender(layer, settings), PF_Err_NONE);
  const std::vector<headless::LoggedCall> checkouts = host.log().callsTo("checkout_layer");
  ASSERT_EQ(checkouts.size(), 2u);
  for (const headless::LoggedCall& call : checkouts) {
    EXPECT_EQ(call.integer("field"), PF_Field_FRAME);
    EXPECT_EQ(call.integer("preserve_rgb_of_zero_alpha"), 0);
    EXPECT_EQ(call.integer("channel_mask"), PF_ChannelMask_RED | PF_ChannelMask_ALPHA);
    EXPECT_EQ(call.integer("what_time"), 7);
    EXPECT_EQ(call.integer("time_step"), 2);
    EXPECT_EQ(call.integer("time_scale"), 24);
  }
  // The host's request itself is left as it was.
  EXPECT_EQ(host.preRenderExtra()->input->output_request.field, PF_Field_UPPER);
  EXPECT_EQ(host.preRenderExtra()->input->output_request.preserve_rgb_of_zero_alpha, 1);
}

// checkoutsMade counts the failing call as well: 1 when id 9999 fails, because the second checkout
// is then not attempted, and 2 when id 0 fails.
struct CheckoutFailure {
  A_long failingId;
  PF_Err error;
  size_t checkoutsMade;
};

class PreRenderCheckoutFailureTest : public PreRenderTest, public testing::WithParamInterface<CheckoutFailure> {};

TEST_P(PreRenderCheckoutFailureTest, ErrorIsReturnedAndTheAnswerIsNotWritten) {
  const CheckoutFailure& c = GetParam();
  World layer(PixelDepth::Eight, 32, 24);
  // Planted before preRender, because the checkouts happen inside that call.
  host.faults().failCheckoutLayer(c.failingId, c.error);
  EXPECT_EQ(preRender(layer, RenderSettings{}), c.error);
  EXPECT_EQ(host.log().count("checkout_layer"), c.checkoutsMade);
  // Holds for a failure of the second checkout too, so the answer may not be filled in between the
  // two calls.
  EXPECT_TRUE(answerUntouched());
}

// Numbers such as 12345 and 77 stand beside the named errors to show that the host's code is
// handed back as it came.
INSTANTIATE_TEST_SUITE_P(Checkouts, PreRenderCheckoutFailureTest,
                         testing::Values(CheckoutFailure{9999, PF_Err_OUT_OF_MEMORY, 1},
                                         CheckoutFailure{9999, 12345, 1},
                                         CheckoutFailure{0, PF_Err_INTERNAL_STRUCT_DAMAGED, 2},
                                         CheckoutFailure{0, 77, 2}));

// Smart render only draws when both checkouts succeed with worlds that have a size; an empty
// request clears the output instead.
struct SmartRenderCase {
  const char* name;
  // Either an error code, or PF_Err_NONE with the flag set, which lets the call succeed without
  // handing out a world.
  headless::CheckoutFault layerPixels;
  headless::CheckoutFault output;
  int32_t inputWidth = 20, inputHeight = 14;
  int32_t outputWidth = 20, outputHeight = 14;
  Rect request{0, 0, 20, 14};  // given, so that an empty layer does not make it empty
  // Stays PF_Err_NONE for a missing world or one without a size: smart render then does nothing
  // and reports success.
  PF_Err expected = PF_Err_NONE;
  enum class Outcome { Untouched, Cleared } outcome = Outcome::Untouched;
};
void PrintTo(const SmartRenderCase& c, std::ostream* os) { *os << c.name; }

class SmartRenderCheckTest : public PluginTest, public testing::WithParamInterface<SmartRenderCase> {};

// Pre-render runs first without faults, then the log is emptied and the faults are planted, so the
// counts below belong to smart render alone.
TEST_P(SmartRenderCheckTest, NothingIsRenderedUnlessBothWorldsAreThere) {
  const SmartRenderCase& c = GetParam();
  setParams({80, 120, 15, 30, true});
  World input = patternWorld(PixelDepth::Eight, c.inputWidth, c.inputHeight);
  World output = patternWorld(PixelDepth::Eight, c.outputWidth, c.outputHeight, {}, 3);
  // Built with the same arguments as output, so it holds the pixels output had before the call.
  const World before = patternWorld(PixelDepth::Eight, c.outputWidth, c.outputHeight, {}, 3);
  RenderSettings settings;
  settings.request = c.request;
  host.prepareRender(settings, &input, &output);
  ASSERT_EQ(host.callMainEntry(PF_Cmd_SMART_PRE_RENDER, host.paramArray(), nullptr, host.preRenderExtra()),
            PF_Err_NONE);
  host.log().clear();
  host.faults().failCheckoutLayerPixels(c.layerPixels);
  host.faults().failCheckoutOutput(c.output);
  EXPECT_EQ(host.callMainEntry(PF_Cmd_SMART_RENDER, host.paramArray(), nullptr, host.smartRenderExtra()), c.expected);

  if (c.outcome == SmartRenderCase::Outcome::Cleared) {
    EXPECT_TRUE(allClear(output));
    ASSERT_EQ(host.log().count("fill"), 1u);
    // The clear has to go through the host's fill, and on the output world, not on the input.
    EXPECT_EQ(host.log().callsTo("fill")[0].address("world"), output.record());
  } else {
    EXPECT_TRUE(output.samePixels(before));
    EXPECT_EQ(host.log().count("fill"), 0u);
  }
  // Neither a format query nor a render body ran, and nothing was checked in.
  EXPECT_EQ(host.log().count("PF_GetPixelFormat"), 0u);
  EXPECT_EQ(host.log().count("iterate"), 0u);
  EXPECT_EQ(host.log().count("checkout_param"), 0u);
  EXPECT_EQ(host.log().count("checkin_layer_pixels"), 0u);
  // Fixes the order of the two checkouts: input pixels first, and no request for the output once
  // they have failed. Where the input world is merely missing, either order of events is accepted.
  if (c.layerPixels.error != PF_Err_NONE) {
    EXPECT_EQ(host.log().count("checkout_output"), 0u);
  }
  expectEverySuiteReleasedOnce();
}

using Fault = headless::CheckoutFault;
// Each case departs from a working 20 × 14 setup in one respect, so a failure points to one check.
// In "empty_request_clears" left and right are both 10, which makes the request zero wide.
INSTANTIATE_TEST_SUITE_P(
    Checks, SmartRenderCheckTest,
    testing::Values(
        SmartRenderCase{.name = "layer_pixels_fail", .layerPixels = Fault{PF_Err_OUT_OF_MEMORY, false}, .output = {},
                        .expected = PF_Err_OUT_OF_MEMORY},
        SmartRenderCase{.name = "output_fails", .layerPixels = {}, .output = Fault{4321, false}, .expected = 4321},
        SmartRenderCase{.name = "no_input_world", .layerPixels = Fault{PF_Err_NONE, true}, .output = {}},
        SmartRenderCase{.name = "no_output_world", .layerPixels = {}, .output = Fault{PF_Err_NONE, true}},
        SmartRenderCase{.name = "input_without_width", .layerPixels = {}, .output = {}, .inputWidth = 0},
        SmartRenderCase{.name = "input_without_height", .layerPixels = {}, .output = {}, .inputHeight = 0},
        SmartRenderCase{.name = "output_without_width", .layerPixels = {}, .output = {}, .outputWidth = 0},
        SmartRenderCase{.name = "empty_request_clears",
                        .layerPixels = {},
                        .output = {},
                        .request = Rect{10, 10, 10, 50},
                        .outcome = SmartRenderCase::Outcome::Cleared}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, SmartRenderTakesTheInputCheckedOutUnderIdZero) {
  setParams({80, 120, 15, 30, true});
  World input = patternWorld(PixelDepth::Float, 20, 14);
  const headless::SmartRenderAnswer answer = host.smartRender(input);
  ASSERT_EQ(answer.error, PF_Err_NONE);
  const std::vector<headless::LoggedCall> pixels = host.log().callsTo("checkout_layer_pixels");
  ASSERT_EQ(pixels.size(), 1u);
  // Of the two ids checked out in pre-render, only the whole layer's is turned into pixels; 9999
  // is never asked for here.
  EXPECT_EQ(pixels[0].integer("checkout_id"), 0);
  EXPECT_EQ(host.log().count("checkout_output"), 1u);
  EXPECT_EQ(host.log().count("checkin_layer_pixels"), 0u);
}

TEST_F(PreRenderTest, EmptyRequestClearFailureIsReturned) {
  World input = patternWorld(PixelDepth::Sixteen, 20, 14);
  World output(PixelDepth::Sixteen, 20, 14);
  RenderSettings settings;
  // Left equals right, so the request is empty and smart render takes the clearing path, where the
  // planted fill error can occur.
  settings.request = Rect{5, 5, 5, 9};
  host.faults().failFill(PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(host.smartRender(input, output, settings), PF_Err_INTERNAL_STRUCT_DAMAGED);
}

}  // namespace
}  // namespace tesselon::plugin_test
