// The commands that do not render: About, global setup, parameter setup, commands that are not
// answered, and how an exception leaving a command becomes its result.
#include <new>
#include <stdexcept>
#include <string>

#include "tests/plugin/plugin_fixture.h"

namespace tesselon::plugin_test {
namespace {

// The head and the tail pin the whole About text except the notice between them. Lines end in a
// carriage return alone, so the tests look for '\r' and not '\n'.
constexpr char kAboutHead[] = "Vorlax Effects HD 1.8.4\rKZ Tesselon, v2.2  (Wintel x64)\r";
constexpr char kAboutTail[] = "\r\rBreaks layer into a grid of tiles.";

class AboutTest : public PluginTest {
 protected:
  // Gives the About text without a host message. The tests that append a message use it as the
  // expected prefix, so they do not depend on the wording of the notice.
  std::string composedText() {
    const headless::AboutAnswer answer = host.about();
    EXPECT_EQ(answer.error, PF_Err_NONE);
    return answer.text;
  }
};

TEST_F(AboutTest, TextIsBannerNameVersionPlatformNoticeAndDescription) {
  const std::string text = composedText();
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // check.
  ASSERT_EQ(text.rfind(kAboutHead, 0), 0u) << text;
  // Each sizeof counts a terminating zero, so this asks for two characters more than the head and
  // the tail together. It has to be an ASSERT: on a shorter text the unsigned subtractions below
  // would wrap around.
  ASSERT_GE(text.size(), sizeof kAboutHead + sizeof kAboutTail);
  EXPECT_EQ(text.substr(text.size() - (sizeof kAboutTail - 1)), kAboutTail) << text;
  // The notice is one line between the platform line and the empty line.
  const std::string notice =
      text.substr(sizeof kAboutHead - 1, text.size() - (sizeof kAboutHead - 1) - (sizeof kAboutTail - 1));
  // An empty notice would also pass the search for '\r', so it is ruled out separately.
  EXPECT_FALSE(notice.empty());
  EXPECT_EQ(notice.find('\r'), std::string::npos) << notice;
  EXPECT_NE(notice.find("Copyright"), std::string::npos) << notice;
}

TEST_F(AboutTest, HostMessageIsAppendedAndTheWholeIsCutAfter255Characters) {
  const std::string composed = composedText();
  const std::string longMessage(255, 'x');
  // The head (56 characters) and the tail (36) already take 92, so the messages of 200 and 255
  // characters are certain to be cut: 92 + 200 is 292, past the limit of 255.
  for (const std::string& previous : {std::string("abc"), std::string(200, 'y'), longMessage}) {
    SCOPED_TRACE(previous.size());
    const headless::AboutAnswer answer = host.about(previous);
    EXPECT_EQ(answer.error, PF_Err_NONE);
    EXPECT_EQ(answer.text, (composed + previous).substr(0, 255));
  }
}

// A host message that fills return_msg without a terminating zero must not run the text past
// the record: only its first 255 characters count, and the answer is terminated.
TEST_F(AboutTest, UnterminatedHostMessageIsReadOnlyUpTo255Characters) {
  const std::string composed = composedText();
  PF_OutData& out = host.outData();
  out = PF_OutData{};
  // Fills the array to its last byte, so that no zero is left to end the host's message. The entry
  // point is then called on this record directly.
  std::memset(out.return_msg, 'z', sizeof out.return_msg);
  EXPECT_EQ(host.callMainEntry(PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_EQ(out.return_msg[255], '\0');
  EXPECT_EQ(std::string(out.return_msg), (composed + std::string(255, 'z')).substr(0, 255));
}

// The flags that the host has already set when global setup is called.
struct FlagCase {
  PF_OutFlags outFlags;
  PF_OutFlags2 outFlags2;
};

class GlobalSetupTest : public PluginTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(GlobalSetupTest, SetsVersionAndAddsCapabilityFlagsToTheHostsFlags) {
  const FlagCase c = GetParam();
  const headless::GlobalSetupAnswer answer = host.globalSetup(c.outFlags, c.outFlags2);
  EXPECT_EQ(answer.error, PF_Err_NONE);
  EXPECT_EQ(answer.version, 0x00110600u);
  // The capability bits are expected to be merged with OR, so bits that the host set must survive
  // and bits already present must not change.
  EXPECT_EQ(answer.outFlags, c.outFlags | 0x02000040);
  EXPECT_EQ(answer.outFlags2, c.outFlags2 | 0x08001400);
}

// The third case passes exactly the capability bits: OR leaves 0x02000040 as it is, where an
// addition would give 0x04000080. The last one has the sign bit set: 0x80000001 becomes
// 0x82000041, and 0x40000002 becomes 0x48001402.
INSTANTIATE_TEST_SUITE_P(HostFlags, GlobalSetupTest,
                         testing::Values(FlagCase{0, 0}, FlagCase{1, 1}, FlagCase{0x02000040, 0x08001400},
                                         FlagCase{int32_t(0x80000001), int32_t(0x40000002)}));

class UnansweredCommandTest : public PluginTest, public testing::WithParamInterface<PF_Cmd> {};

TEST_P(UnansweredCommandTest, ReturnsZeroAndTouchesNothing) {
  // The records are prepared before the fill and the two snapshots are taken, so the comparisons
  // below see only what the command itself changes.
  host.prepareRender({}, nullptr, nullptr);
  PF_OutData& out = host.outData();
  // A nonzero fill makes a write of zero visible too, which a cleared record would hide.
  std::memset(&out, 0x5A, sizeof out);
  const PF_OutData before = out;
  const PF_InData inBefore = host.inData();
  EXPECT_EQ(host.callMainEntry(GetParam(), host.paramArray(), nullptr, nullptr), PF_Err_NONE);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
  EXPECT_EQ(std::memcmp(&host.inData(), &inBefore, sizeof inBefore), 0);
  // An empty log means that the command made no logged call back into the host.
  EXPECT_TRUE(host.log().calls().empty());
}

// Sequence setup and teardown, frame setup, global teardown and commands past the last one.
INSTANTIATE_TEST_SUITE_P(Commands, UnansweredCommandTest, testing::Values(2, 3, 5, 6, 9, 10, 12, 25, 100, -1));

// The parameter declarations, each compared whole against a record built here.
PF_ParamDef sliderDef(A_long id, const char* name, PF_Fixed validMin, PF_Fixed validMax, PF_Fixed sliderMin,
                      PF_Fixed sliderMax, PF_Fixed dephault) {
  // Builds the expected record for a slider. The limits and the default are 16.16 fixed-point
  // numbers, and the default also serves as the initial value.
  PF_ParamDef def;
  // The records are later compared with memcmp, so unused fields and padding must be zero here,
  // and the plug-in has to clear its own records in the same way.
  std::memset(&def, 0, sizeof def);
  def.param_type = PF_Param_FIX_SLIDER;
  std::strcpy(def.name, name);
  def.uu.id = id;
  def.u.fd.value = def.u.fd.dephault = dephault;
  def.u.fd.valid_min = validMin;
  def.u.fd.valid_max = validMax;
  def.u.fd.slider_min = sliderMin;
  def.u.fd.slider_max = sliderMax;
  def.u.fd.precision = 1;
  return def;
}

TEST_F(PluginTest, ParamsSetupDeclaresTheFiveParametersInOrder) {
  const headless::ParamsSetupAnswer answer = host.paramsSetup();
  EXPECT_EQ(answer.error, PF_Err_NONE);
  // One more than the number declared, because the input layer counts as parameter 0.
  EXPECT_EQ(answer.numParams, 6);
  ASSERT_EQ(answer.declared, 5);

  const std::vector<headless::LoggedCall> calls = host.log().callsTo("add_param");
  ASSERT_EQ(calls.size(), 5u);
  // The index -1 appends the parameter at the end, so the order of the calls alone decides the
  // numbering.
  for (const headless::LoggedCall& call : calls) EXPECT_EQ(call.integer("index"), -1);

  PF_ParamDef expected[5];
  // Divide by 65536 to read the values: both scales are valid from -2000 to 2000, with a slider
  // from -100 to 100 and a default of 100. The tile size is valid from 1 to 200, with a slider
  // from 4 to 50 and a default of 10.
  expected[0] = sliderDef(1, "Horizontal Scale", -131072000, 131072000, -6553600, 6553600, 6553600);
  expected[1] = sliderDef(2, "Vertical Scale", -131072000, 131072000, -6553600, 6553600, 6553600);
  expected[2] = sliderDef(3, "Tile Size", 65536, 13107200, 262144, 3276800, 655360);
  // The angle's default is zero, so clearing the record already sets it.
  std::memset(&expected[3], 0, sizeof expected[3]);
  expected[3].param_type = PF_Param_ANGLE;
  std::strcpy(expected[3].name, "Rotation");
  expected[3].uu.id = 4;
  std::memset(&expected[4], 0, sizeof expected[4]);
  expected[4].param_type = PF_Param_CHECKBOX;
  // The name stays empty: the text of the checkbox is expected in its label pointer.
  expected[4].uu.id = 5;
  expected[4].u.bd.value = 1;
  expected[4].u.bd.dephault = 1;

  for (PF_ParamIndex i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    // Works on a copy, because the label pointer is cleared below before the byte comparison.
    PF_ParamDef declared = host.params().definition(i);
    if (i == 5) {
      // The label is a pointer into the plug-in; compare its text, then the rest of the record.
      ASSERT_NE(declared.u.bd.u.nameptr, nullptr);
      EXPECT_STREQ(declared.u.bd.u.nameptr, "Cut Tiles");
      declared.u.bd.u.nameptr = nullptr;
    }
    // Parameters count from 1 and the expected records from 0.
    EXPECT_EQ(std::memcmp(&declared, &expected[i - 1], sizeof declared), 0) << declared.name;
  }
}

// nth counts from 1. With nth = 3, two parameters end up declared and three calls are logged, the
// failing one included.
struct AddParamFailure {
  int nth;
  PF_Err error;
};

class AddParamFailureTest : public PluginTest, public testing::WithParamInterface<AddParamFailure> {};

TEST_P(AddParamFailureTest, ErrorIsReturnedAndLaterParametersAreNotDeclared) {
  const AddParamFailure c = GetParam();
  host.faults().failAddParam(c.nth, c.error);
  const headless::ParamsSetupAnswer answer = host.paramsSetup();
  EXPECT_EQ(answer.error, c.error);
  EXPECT_EQ(answer.declared, c.nth - 1);
  EXPECT_EQ(answer.numParams, 0);  // left as the host set it
  EXPECT_EQ(host.log().count("add_param"), size_t(c.nth));
}

// Values such as 7 and 99999 show that the host's code is passed on as it is and not mapped to a
// fixed set of errors.
INSTANTIATE_TEST_SUITE_P(EachDeclaration, AddParamFailureTest,
                         testing::Values(AddParamFailure{1, PF_Err_OUT_OF_MEMORY}, AddParamFailure{2, 7},
                                         AddParamFailure{3, PF_Err_OUT_OF_MEMORY},
                                         AddParamFailure{4, PF_Err_INVALID_INDEX}, AddParamFailure{5, 99999}));

// Exceptions thrown by a host callback while a command runs come back as the command's result.
enum class Thrown { BadAlloc, HostError, OtherException, NonStandard };
struct GuardCase {
  Thrown thrown;
  PF_Err expected;
};

// The add_param signature has no room for test data, so the test leaves its choice here for the
// callback to read.
thread_local Thrown tlThrown = Thrown::BadAlloc;

PF_Err throwingAddParam(PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) {
  switch (tlThrown) {
    case Thrown::BadAlloc:
      throw std::bad_alloc();
    case Thrown::HostError:
      // A plain integer is thrown here, not an exception object; its value is expected back as the
      // result.
      throw PF_Err{1234};
    case Thrown::OtherException:
      throw std::runtime_error("host trouble");
    case Thrown::NonStandard:
      // A double is neither an error code nor derived from std::exception, so only a catch-all
      // handler takes it.
      throw 2.5;
  }
  return PF_Err_NONE;
}

class ExceptionGuardTest : public PluginTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(ExceptionGuardTest, ExceptionBecomesTheCommandsResult) {
  tlThrown = GetParam().thrown;
  host.prepareRender({}, nullptr, nullptr);
  PF_InData& in = host.inData();
  // Replaces the callback in the very record that the entry point is about to receive.
  in.inter.add_param = &throwingAddParam;
  EXPECT_EQ(host.callMainEntry(PF_Cmd_PARAMS_SETUP), GetParam().expected);
}

// Only a thrown PF_Err keeps its value. Memory exhaustion has a code of its own, and the other two
// kinds share the general one.
INSTANTIATE_TEST_SUITE_P(Exceptions, ExceptionGuardTest,
                         testing::Values(GuardCase{Thrown::BadAlloc, PF_Err_OUT_OF_MEMORY},
                                         GuardCase{Thrown::HostError, 1234},
                                         GuardCase{Thrown::OtherException, PF_Err_BAD_CALLBACK_PARAM},
                                         GuardCase{Thrown::NonStandard, PF_Err_BAD_CALLBACK_PARAM}));

// Without a basic suite no render command can acquire anything: 516, and no suite is asked for.
class NoBasicSuiteTest : public PluginTest, public testing::WithParamInterface<PF_Cmd> {};

TEST_P(NoBasicSuiteTest, RenderCommandsReturn516) {
  World input = patternWorld(PixelDepth::Eight, 8, 8);
  World output(PixelDepth::Eight, 8, 8);
  // Set before prepareRender, so that in_data is built without the basic suite; the assertion
  // below confirms that the pointer really is null.
  host.faults().withoutBasicSuite();
  host.prepareRender({}, &input, &output);
  ASSERT_EQ(host.inData().pica_basicP, nullptr);
  // The two records have different types, so both arms are cast to void*. PF_Cmd_RENDER takes the
  // second arm as well.
  void* extra = GetParam() == PF_Cmd_SMART_PRE_RENDER ? static_cast<void*>(host.preRenderExtra())
                                                      : static_cast<void*>(host.smartRenderExtra());
  EXPECT_EQ(host.callMainEntry(GetParam(), host.paramArray(), output.record(), extra), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(host.log().calls().empty());
  // The output was never drawn to, so it must still be as it was created.
  EXPECT_TRUE(allClear(output));
}

INSTANTIATE_TEST_SUITE_P(RenderCommands, NoBasicSuiteTest,
                         testing::Values(PF_Cmd_RENDER, PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER));

// A host that leaves out a record the command reads gets 516 rather than a crash.
TEST_F(PluginTest, MissingRecordsGive516) {
  World output(PixelDepth::Eight, 4, 4);
  host.prepareRender({}, nullptr, &output);
  // Each copy has just one pointer cleared and keeps the others, so a case that uses it can fail
  // only because of that pointer.
  PF_PreRenderExtra preWithoutOutput = *host.preRenderExtra();
  preWithoutOutput.output = nullptr;
  PF_PreRenderExtra preWithoutInput = *host.preRenderExtra();
  preWithoutInput.input = nullptr;
  PF_PreRenderExtra preWithoutCallbacks = *host.preRenderExtra();
  preWithoutCallbacks.cb = nullptr;
  PF_SmartRenderExtra smartWithoutInput = *host.smartRenderExtra();
  smartWithoutInput.input = nullptr;
  PF_SmartRenderExtra smartWithoutCallbacks = *host.smartRenderExtra();
  smartWithoutCallbacks.cb = nullptr;
  // The parameter array itself exists here, but entry 0, the input layer, is null. This is a
  // different case from passing no array.
  PF_ParamDef* noLayer[] = {nullptr};

  struct Case {
    const char* what;
    PF_Cmd cmd;
    // False passes a null pointer in place of the record.
    bool inData, outData;
    PF_ParamDef** params;
    void* extra;
  };
  const Case cases[] = {
      {"about without in_data", PF_Cmd_ABOUT, false, true, host.paramArray(), nullptr},
      {"about without out_data", PF_Cmd_ABOUT, true, false, host.paramArray(), nullptr},
      {"global setup without out_data", PF_Cmd_GLOBAL_SETUP, true, false, host.paramArray(), nullptr},
      {"params setup without in_data", PF_Cmd_PARAMS_SETUP, false, true, host.paramArray(), nullptr},
      {"render without in_data", PF_Cmd_RENDER, false, true, host.paramArray(), nullptr},
      {"render without parameters", PF_Cmd_RENDER, true, true, nullptr, nullptr},
      {"render without a layer", PF_Cmd_RENDER, true, true, noLayer, nullptr},
      {"pre-render without in_data", PF_Cmd_SMART_PRE_RENDER, false, true, host.paramArray(), host.preRenderExtra()},
      {"pre-render without extra", PF_Cmd_SMART_PRE_RENDER, true, true, host.paramArray(), nullptr},
      {"pre-render without output", PF_Cmd_SMART_PRE_RENDER, true, true, host.paramArray(), &preWithoutOutput},
      {"pre-render without input", PF_Cmd_SMART_PRE_RENDER, true, true, host.paramArray(), &preWithoutInput},
      {"pre-render without callbacks", PF_Cmd_SMART_PRE_RENDER, true, true, host.paramArray(), &preWithoutCallbacks},
      {"smart render without in_data", PF_Cmd_SMART_RENDER, false, true, host.paramArray(), host.smartRenderExtra()},
      {"smart render without extra", PF_Cmd_SMART_RENDER, true, true, host.paramArray(), nullptr},
      {"smart render without input", PF_Cmd_SMART_RENDER, true, true, host.paramArray(), &smartWithoutInput},
      {"smart render without callbacks", PF_Cmd_SMART_RENDER, true, true, host.paramArray(), &smartWithoutCallbacks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This form takes in_data and out_data explicitly, which is what lets either one be left out.
    EXPECT_EQ(host.callMainEntry(c.cmd, c.inData ? &host.inData() : nullptr, c.outData ? &host.outData() : nullptr,
                                 c.params, output.record(), c.extra),
              PF_Err_BAD_CALLBACK_PARAM);
  }
  // Checked once after the loop, so it covers the suites acquired in all the cases together.
  expectEverySuiteReleasedOnce();
}

}  // namespace
}  // namespace tesselon::plugin_test
