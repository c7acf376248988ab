// The interaction callbacks: what they log, what they hand out, and how their faults act.
#include <gtest/gtest.h>

#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"
#include "tests/headless_host/parameter_definitions.h"

namespace tesselon::headless {
namespace {

using namespace callbacks;
using testing::fixedSlider;
using testing::paramOfType;

// Calls the host's parameter, abort and progress callbacks as a plug-in would, through the host's
// effect reference. The fixture declares a keyframed slider and a checkbox directly on the host,
// so the log holds only what a test itself calls. Tests then compare the returned error, the
// record written and the logged arguments, and inject faults to see which calls fail and what they
// leave unchanged.
class InteractCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    // An index of -1 appends. The slider becomes parameter 1 and the checkbox 2, because index 0
    // stands for the input layer.
    host.params.add(-1, fixedSlider(100, "Horizontal Scale"), nullptr);
    host.params.add(-1, paramOfType(PF_Param_CHECKBOX, 1), nullptr);
    // Keyframe times are in seconds: the slider rises from 0 to 200 over two seconds.
    host.params.setKeyframes(1, {{0.0, 0}, {2.0, 200}});
  }
  HostContext host;
  PF_ProgPtr ref() { return host.effectRef(); }
};

TEST_F(InteractCallbacks, CheckoutParamGivesTheValueAtTheAskedTimeAndLogsItsArguments) {
  PF_ParamDef record{};
  EXPECT_EQ(checkoutParam(ref(), 1, 45, 3, 30, &record), PF_Err_NONE);
  // Time 45 at a scale of 30 is 1.5 seconds, three quarters of the way from 0 to 200, so the value
  // is 150, held as 16.16 fixed point.
  EXPECT_EQ(record.u.fd.value, 150 << 16);
  EXPECT_EQ(record.param_type, PF_Param_FIX_SLIDER);
  EXPECT_EQ(checkinParam(ref(), &record), PF_Err_NONE);

  const auto calls = host.log.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "checkout_param");
  EXPECT_EQ(calls[0].integer("index"), 1);
  EXPECT_EQ(calls[0].integer("what_time"), 45);
  EXPECT_EQ(calls[0].integer("time_step"), 3);
  EXPECT_EQ(calls[0].integer("time_scale"), 30);
  EXPECT_EQ(calls[0].address("param"), &record);
  EXPECT_EQ(calls[0].result, PF_Err_NONE);
  EXPECT_EQ(calls[1].function, "checkin_param");
  EXPECT_EQ(calls[1].address("param"), &record);
}

TEST_F(InteractCallbacks, CheckoutOfIndexZeroGivesTheInputLayer) {
  World input(PixelDepth::Sixteen, 5, 4, WorldOptions{8, 2, 3, std::nullopt});
  host.session.input = &input;
  // The record starts full of a pattern, so the fields checked below must have been written by the
  // checkout.
  PF_ParamDef record = testing::patternedRecord();
  EXPECT_EQ(checkoutParam(ref(), 0, 0, 1, 30, &record), PF_Err_NONE);
  EXPECT_EQ(record.param_type, PF_Param_LAYER);
  EXPECT_EQ(record.u.ld.data, input.record()->data);
  EXPECT_EQ(record.u.ld.width, 5);
  // Five 16-bit pixels of 8 bytes each plus the 8 extra bytes asked for in the options make 48.
  EXPECT_EQ(record.u.ld.rowbytes, 5 * 8 + 8);
  EXPECT_EQ(record.u.ld.origin_x, 2);
  // The depth can still be told from the copy inside the parameter record, not just from the
  // world's own record.
  EXPECT_EQ(depthOfWorld(&record.u.ld), PixelDepth::Sixteen);
}

TEST_F(InteractCallbacks, RefusedCheckoutsLeaveTheRecordUntouched) {
  struct Case {
    // No index makes the fault apply to every checkout, the input layer's included; a given index
    // limits it to that parameter.
    std::optional<PF_ParamIndex> faultIndex;
    PF_ParamIndex asked;
    PF_Err expected;
  };
  // The fourth case sets the fault on index 2 and asks for 1, which must succeed.
  for (const Case& c : {Case{std::nullopt, 1, 4}, Case{std::nullopt, 2, 4}, Case{2, 2, 4}, Case{2, 1, PF_Err_NONE},
                        Case{std::nullopt, 0, 4}}) {
    host.faults.reset();
    host.faults.failCheckoutParam(4, c.faultIndex);
    PF_ParamDef record = testing::patternedRecord();
    const PF_ParamDef before = record;
    EXPECT_EQ(checkoutParam(ref(), c.asked, 0, 1, 30, &record), c.expected) << c.asked;
    // This checks both directions: a refused checkout leaves every byte as it was, and a
    // successful one must change the record.
    EXPECT_EQ(testing::sameBytes(record, before), c.expected != PF_Err_NONE) << c.asked;
    EXPECT_EQ(host.log.calls().back().result, c.expected);
  }
  // Undeclared indices and a missing record are refused by the host itself.
  host.faults.reset();
  PF_ParamDef record = testing::patternedRecord();
  // Only 1 and 2 are declared, so 3 is the first index out of range.
  EXPECT_EQ(checkoutParam(ref(), 3, 0, 1, 30, &record), PF_Err_INVALID_INDEX);
  EXPECT_TRUE(testing::sameBytes(record, testing::patternedRecord()));
  EXPECT_EQ(checkoutParam(ref(), 1, 0, 1, 30, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(host.log.calls().back().isNull("param"));
  host.faults.failCheckinParam(7);
  EXPECT_EQ(checkinParam(ref(), &record), 7);
}

TEST_F(InteractCallbacks, AddParamDeclaresInOrderAndTheNthCanFail) {
  // Drops the fixture's two parameters, so that the ones added below are numbered from 1.
  host.params.clear();
  // The fault counts calls to the callback, so the third call fails and the fourth goes through.
  host.faults.failAddParam(3, PF_Err_OUT_OF_MEMORY);
  const char* names[] = {"One", "Two", "Three", "Four"};
  const PF_Err expected[] = {PF_Err_NONE, PF_Err_NONE, PF_Err_OUT_OF_MEMORY, PF_Err_NONE};
  for (int i = 0; i < 4; ++i) {
    PF_ParamDef def = fixedSlider(i, names[i]);
    def.uu.id = i + 1;
    EXPECT_EQ(addParam(ref(), -1, &def), expected[i]) << i;
  }
  ASSERT_EQ(host.params.count(), 3);
  EXPECT_STREQ(host.params.definition(3).name, "Four");  // the refused one was not declared
  const auto calls = host.log.callsTo("add_param");
  ASSERT_EQ(calls.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // The log keeps the index as it was passed; the number the parameter received is logged apart,
    // as "assigned".
    EXPECT_EQ(calls[size_t(i)].integer("index"), -1);
    EXPECT_EQ(calls[size_t(i)].text("name"), names[i]);
    EXPECT_EQ(calls[size_t(i)].integer("id"), i + 1);
    EXPECT_EQ(calls[size_t(i)].integer("param_type"), PF_Param_FIX_SLIDER);
    EXPECT_EQ(calls[size_t(i)].result, expected[i]);
  }
  // The refused third call used up no index, so the fourth call is given 3.
  EXPECT_EQ(calls[3].integer("assigned"), 3);
  EXPECT_EQ(addParam(ref(), -1, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  PF_ParamDef def = fixedSlider(1);
  // Three parameters are declared, so position 9 does not exist and is refused.
  EXPECT_EQ(addParam(ref(), 9, &def), PF_Err_INVALID_INDEX);
}

TEST_F(InteractCallbacks, AbortAndProgressReportTheCancel) {
  EXPECT_EQ(abort(ref()), PF_Err_NONE);
  EXPECT_EQ(progress(ref(), 3, 10), PF_Err_NONE);
  // One setting drives both callbacks: progress returns the same cancel code as abort.
  host.faults.abortWith(PF_Interrupt_CANCEL);
  EXPECT_EQ(abort(ref()), PF_Interrupt_CANCEL);
  EXPECT_EQ(progress(ref(), 4, 10), PF_Interrupt_CANCEL);
  const auto calls = host.log.callsTo("progress");
  ASSERT_EQ(calls.size(), 2u);
  // The cancelled call is logged with its arguments like any other.
  EXPECT_EQ(calls[1].integer("current"), 4);
  EXPECT_EQ(calls[1].integer("total"), 10);
  EXPECT_EQ(host.log.count("abort"), 2u);
}

TEST_F(InteractCallbacks, WithoutThisHostsReferenceEveryCallbackRefuses) {
  PF_ParamDef record{};
  EXPECT_EQ(checkoutParam(nullptr, 1, 0, 1, 30, &record), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(checkinParam(nullptr, &record), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(addParam(nullptr, -1, &record), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(abort(nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(progress(nullptr, 0, 1), PF_Err_BAD_CALLBACK_PARAM);
  // A null reference leads to no host, so there is no log to write to. A refusal with a valid
  // reference, such as a checkout into a null record, is logged.
  EXPECT_EQ(host.log.calls().size(), 0u);
}

}  // namespace
}  // namespace tesselon::headless
