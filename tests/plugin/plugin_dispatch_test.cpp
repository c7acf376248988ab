// Which render body runs for which output world, what happens when a suite is missing or a host
// service fails, and that every suite acquired during a command is released exactly once.
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "headless_host/callbacks/suite_tables.h"
#include "tests/plugin/plugin_fixture.h"

namespace tesselon::plugin_test {
namespace {

using headless::SuiteFault;

// Shared by the tests that need a render body to run. kPlain further down differs only in its last
// value, which separates the "cut" cases from the "plain" ones.
constexpr EffectValues kTiled{80, 120, 15, 30, true};

// Adds up the calls to the iterators of all three depths. Together with the count of a single one,
// this shows that no other iterator ran.
size_t iteratorCalls(HeadlessHost& host) {
  return host.log().count("iterate") + host.log().count("iterate16") + host.log().count("iterate_float");
}

// An empty worldSuiteFault means that the world suite works and the pixel format can be queried.
struct FormatCase {
  const char* name;
  PixelDepth depth;
  std::optional<SuiteFault> worldSuiteFault;
  const char* expectedIterator;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PixelFormatDispatchTest : public PluginTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(PixelFormatDispatchTest, TheOutputWorldsFormatChoosesTheRenderBody) {
  const FormatCase& c = GetParam();
  setParams(kTiled);
  // The world suite is optional: with any of these faults the render must still succeed, and only
  // the format query is lost.
  if (c.worldSuiteFault) host.faults().setSuiteFault(kWorld.name, kWorld.version, *c.worldSuiteFault, 17);
  World input = patternWorld(c.depth, 40, 31);
  const headless::LegacyRenderAnswer answer = host.legacyRender(input);
  ASSERT_EQ(answer.error, PF_Err_NONE);
  EXPECT_EQ(host.log().count(c.expectedIterator), 1u);
  // The expected iterator ran once and the total is also one, so neither of the other two was
  // called.
  EXPECT_EQ(iteratorCalls(host), 1u);
  // With a fault the count must be zero even when a table came along with the error, since that
  // table may not be used.
  EXPECT_EQ(host.log().count("PF_GetPixelFormat"), c.worldSuiteFault ? 0u : 1u);
  // Each suite is asked for once per command, however many pixels are rendered.
  EXPECT_EQ(requestsFor(kWorld), 1);
  EXPECT_EQ(requestsFor(samplingSuiteOf(c.depth)), 1);
  // Only the float body gets its iterator from a suite; at the other two depths this suite must
  // not even be requested.
  EXPECT_EQ(requestsFor(kIterateFloat), c.depth == PixelDepth::Float ? 1 : 0);
  expectEverySuiteReleasedOnce();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PixelFormatDispatchTest,
    testing::Values(FormatCase{"own_format_8", PixelDepth::Eight, std::nullopt, "iterate"},
                    FormatCase{"own_format_16", PixelDepth::Sixteen, std::nullopt, "iterate16"},
                    FormatCase{"own_format_float", PixelDepth::Float, std::nullopt, "iterate_float"},
                    // Without the world suite only the deep flag tells 16-bit from 8-bit.
                    FormatCase{"no_world_suite_8", PixelDepth::Eight, SuiteFault::Missing, "iterate"},
                    FormatCase{"no_world_suite_16", PixelDepth::Sixteen, SuiteFault::Missing, "iterate16"},
                    FormatCase{"world_suite_error_8", PixelDepth::Eight, SuiteFault::AcquireError, "iterate"},
                    FormatCase{"world_suite_null_16", PixelDepth::Sixteen, SuiteFault::NullTable, "iterate16"},
                    // A table handed out with an error is not used, but it is released.
                    FormatCase{"world_suite_error_with_table_16", PixelDepth::Sixteen, SuiteFault::ErrorWithTable,
                               "iterate16"}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer is a function rather than a value, so each case can set up its fault with whichever
// call it needs.
struct UnknownFormatCase {
  const char* name;
  std::function<void(headless::FaultInjection&)> answer;
};
void PrintTo(const UnknownFormatCase& c, std::ostream* os) { *os << c.name; }

class UnknownFormatTest : public PluginTest, public testing::WithParamInterface<UnknownFormatCase> {};

TEST_P(UnknownFormatTest, Returns516AndDrawsNothing) {
  setParams(kTiled);
  GetParam().answer(host.faults());
  World input = patternWorld(PixelDepth::Sixteen, 20, 14);
  // The output starts as a pattern and not empty, so that even clearing it would be noticed. The
  // world below is built from the same arguments and serves as the reference.
  World output = patternWorld(PixelDepth::Sixteen, 20, 14, {}, 5);
  const World before = patternWorld(PixelDepth::Sixteen, 20, 14, {}, 5);
  EXPECT_EQ(host.legacyRender(input, output), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(output.samePixels(before));
  EXPECT_EQ(host.log().count("fill") + host.log().count("copy") + iteratorCalls(host), 0u);
  // The format is settled before the parameters are read, so an unknown one ends the command with
  // none checked out. Compare MissingSuiteTest, where all five have been read by the time the
  // command fails.
  EXPECT_EQ(host.log().count("checkout_param"), 0u);
  expectEverySuiteReleasedOnce();
}

// The last case also makes the query return PF_Err_OUT_OF_MEMORY, yet the test expects 516: the
// unusable format decides the result, not the error of the query.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnknownFormatTest,
    testing::Values(
        UnknownFormatCase{"badf", [](auto& f) { f.forcePixelFormat(PF_PixelFormat_INVALID); }},
        UnknownFormatCase{"other_code", [](auto& f) { f.forcePixelFormat(PF_PixelFormat(0x61626364)); }},
        UnknownFormatCase{"unwritten", [](auto& f) { f.leavePixelFormatUnwritten(); }},
        UnknownFormatCase{"unwritten_with_error", [](auto& f) { f.leavePixelFormatUnwritten(PF_Err_OUT_OF_MEMORY); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, PixelFormatQueryErrorIsIgnoredWhenTheCodeIsWritten) {
  setParams(kTiled);
  // The query reports an error but still delivers a valid code. The code wins, and the 16-bit body
  // runs.
  host.faults().forcePixelFormat(PF_PixelFormat_ARGB64, PF_Err_INTERNAL_STRUCT_DAMAGED);
  World input = patternWorld(PixelDepth::Sixteen, 20, 14);
  EXPECT_EQ(host.legacyRender(input).error, PF_Err_NONE);
  EXPECT_EQ(host.log().count("iterate16"), 1u);
}

TEST_F(PluginTest, RenderWithoutOutputWorldReturns516WithoutAskingForSuites) {
  World input = patternWorld(PixelDepth::Eight, 8, 8);
  host.prepareRender({}, &input, nullptr);
  EXPECT_EQ(host.callMainEntry(PF_Cmd_RENDER, host.paramArray(), nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.log().count("AcquireSuite"), 0u);
  // Nothing at all may be logged, so the check for a missing output has to come before the first
  // call to the host.
  EXPECT_TRUE(host.log().calls().empty());
}

// A suite that a render body needs is missing: 516 after the parameters were read, the output
// is not touched, and every suite the command did get is released once.
struct MissingSuiteCase {
  // The suite is one that the body for this depth cannot do without, unlike the world suite in the
  // tests above. The smart flag selects the render path that meets the fault.
  const char* name;
  PixelDepth depth;
  SuiteId suite;
  SuiteFault fault;
  bool smart;
};
void PrintTo(const MissingSuiteCase& c, std::ostream* os) { *os << c.name; }

class MissingSuiteTest : public PluginTest, public testing::WithParamInterface<MissingSuiteCase> {};

TEST_P(MissingSuiteTest, Returns516AndReleasesWhatWasAcquired) {
  const MissingSuiteCase& c = GetParam();
  setParams(kTiled);
  host.faults().setSuiteFault(c.suite.name, c.suite.version, c.fault);
  World input = patternWorld(c.depth, 20, 14);
  // Filled with a pattern, so that a partial render or a clear before the failure would show up
  // against the reference.
  World output = patternWorld(c.depth, 20, 14, {}, 9);
  const World before = patternWorld(c.depth, 20, 14, {}, 9);
  const PF_Err err = c.smart ? host.smartRender(input, output) : host.legacyRender(input, output);
  EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(output.samePixels(before));
  // One checkout for each declared parameter, all made before the failure is reported.
  EXPECT_EQ(host.log().count("checkout_param"), 5u);
  // A failed request is not repeated.
  EXPECT_EQ(host.suites().usage(c.suite.name, c.suite.version).requests, 1);
  // The float body needs two suites. When the iterator suite fails, the sampling suite has been
  // granted already and must be given back on the error path.
  if (c.suite.name == kIterateFloat.name) {
    const headless::SuiteUsage sampling = host.suites().usage(kSamplingFloat.name, kSamplingFloat.version);
    EXPECT_EQ(sampling.grants, 1);
    EXPECT_EQ(sampling.releases, 1);
  }
  expectEverySuiteReleasedOnce();
}

// A missing suite, an error from the acquire call and a null table all have to lead to the same
// result.
INSTANTIATE_TEST_SUITE_P(
    Suites, MissingSuiteTest,
    testing::Values(MissingSuiteCase{"sampling8_missing", PixelDepth::Eight, kSampling8, SuiteFault::Missing, false},
                    MissingSuiteCase{"sampling8_error_smart", PixelDepth::Eight, kSampling8,
                                     SuiteFault::AcquireError, true},
                    MissingSuiteCase{"sampling16_null", PixelDepth::Sixteen, kSampling16, SuiteFault::NullTable,
                                     false},
                    MissingSuiteCase{"sampling_float_missing", PixelDepth::Float, kSamplingFloat,
                                     SuiteFault::Missing, false},
                    MissingSuiteCase{"iterate_float_missing", PixelDepth::Float, kIterateFloat, SuiteFault::Missing,
                                     false},
                    MissingSuiteCase{"iterate_float_null_smart", PixelDepth::Float, kIterateFloat,
                                     SuiteFault::NullTable, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Exceptions thrown by the host while a render body holds suites: the suites are released on the
// way out and the exception becomes the command's result.
enum class Thrown { BadAlloc, HostError, Other };
// The iterator signatures are fixed by the host interface, so the test passes its choice to the
// throwing functions through this variable.
thread_local Thrown tlThrown = Thrown::BadAlloc;

[[noreturn]] void throwIt() {
  switch (tlThrown) {
    case Thrown::BadAlloc:
      throw std::bad_alloc();
    case Thrown::HostError:
      // Thrown as a bare integer of the error type, which is what lets the value come back as the
      // command's result.
      throw PF_Err{-42};
    case Thrown::Other:
      throw std::logic_error("host trouble");
  }
  // Keeps the promise of [[noreturn]] for a value that the switch does not list; returning from
  // such a function would be undefined behaviour.
  throw 0;
}

// Stands in for the whole iterator and throws before any pixel is visited. It needs no return
// statement, because throwIt does not return.
PF_Err throwingIterate16(PF_InData*, A_long, A_long, PF_EffectWorld*, const PF_Rect*, void*, PF_IteratePixel16Func,
                         PF_EffectWorld*) {
  throwIt();
}
// The float counterpart, which is installed in a suite table instead of the utility callbacks.
PF_Err throwingIterateFloat(PF_InData*, A_long, A_long, PF_EffectWorld*, const PF_Rect*, void*,
                            PF_IteratePixelFloatFunc, PF_EffectWorld*) {
  throwIt();
}

struct ThrowCase {
  Thrown thrown;
  PF_Err expected;
};

class ExceptionInRenderTest : public PluginTest, public testing::WithParamInterface<ThrowCase> {};

TEST_P(ExceptionInRenderTest, SixteenBitIteratorThrows) {
  tlThrown = GetParam().thrown;
  setParams(kTiled);
  World input = patternWorld(PixelDepth::Sixteen, 20, 14);
  World output(PixelDepth::Sixteen, 20, 14);
  host.prepareRender({}, &input, &output);
  // Changes a copy of the callback table, so the one that in_data pointed to stays as it was. The
  // copy has to live until the entry point returns, because in_data now points to it.
  PF_UtilCallbacks utils = *host.inData().utils;
  utils.iterate16 = &throwingIterate16;
  host.inData().utils = &utils;
  EXPECT_EQ(host.callMainEntry(PF_Cmd_RENDER, host.paramArray(), output.record(), nullptr), GetParam().expected);
  // The body held the sampling suite when the iterator threw, so this release can only have
  // happened while the exception was on its way out.
  EXPECT_EQ(host.suites().usage(kSampling16.name, kSampling16.version).releases, 1);
  expectEverySuiteReleasedOnce();
}

TEST_P(ExceptionInRenderTest, FloatIteratorSuiteThrows) {
  tlThrown = GetParam().thrown;
  setParams(kTiled);
  // Copies the real table and replaces one entry, then registers it under the same name and
  // version, so the plug-in acquires it in the usual way.
  PF_IterateFloatSuite1 suite = headless::iterateFloatSuite();
  suite.iterate = &throwingIterateFloat;
  host.suites().add(kIterateFloat.name, kIterateFloat.version, &suite);
  World input = patternWorld(PixelDepth::Float, 20, 14);
  World output(PixelDepth::Float, 20, 14);
  // This test takes the smart path, while the 16-bit one above goes through the legacy command.
  EXPECT_EQ(host.smartRender(input, output), GetParam().expected);
  EXPECT_EQ(host.suites().usage(kSamplingFloat.name, kSamplingFloat.version).releases, 1);
  EXPECT_EQ(host.suites().usage(kIterateFloat.name, kIterateFloat.version).releases, 1);
  expectEverySuiteReleasedOnce();
  // Puts the real table back, so that the host no longer offers the throwing one, which is a local
  // variable. The checks above are EXPECTs, so a failed one does not skip this step.
  host.suites().add(kIterateFloat.name, kIterateFloat.version, &headless::iterateFloatSuite());
}

INSTANTIATE_TEST_SUITE_P(Exceptions, ExceptionInRenderTest,
                         testing::Values(ThrowCase{Thrown::BadAlloc, PF_Err_OUT_OF_MEMORY},
                                         ThrowCase{Thrown::HostError, -42},
                                         ThrowCase{Thrown::Other, PF_Err_BAD_CALLBACK_PARAM}));

// An error of a host service is the command's result, unchanged.
struct ServiceErrorCase {
  // The fail function plants one fault, and the depth and the parameters are chosen so that the
  // render actually reaches the service concerned.
  const char* name;
  PixelDepth depth;
  EffectValues params;
  std::function<void(headless::FaultInjection&)> fail;
  PF_Err expected;
};
void PrintTo(const ServiceErrorCase& c, std::ostream* os) { *os << c.name; }

// Combining with Bool() runs each case twice, once through the legacy command and once through the
// smart one, with the same result expected.
class ServiceErrorTest : public PluginTest,
                         public testing::WithParamInterface<std::tuple<ServiceErrorCase, bool /*smart*/>> {};

TEST_P(ServiceErrorTest, ErrorIsReturnedUnchanged) {
  const auto& [c, smart] = GetParam();
  setParams(c.params);
  c.fail(host.faults());
  World input = patternWorld(c.depth, 20, 14);
  World output(c.depth, 20, 14);
  EXPECT_EQ(smart ? host.smartRender(input, output) : host.legacyRender(input, output), c.expected);
  // The suites must be returned on this path as well, where the failure arrives as an error code
  // and not as an exception.
  expectEverySuiteReleasedOnce();
}

// These values steer the render to a particular service: kPlain and kTiled reach an iterator and
// its sampler, kCleared reaches fill, and kDefaults reaches copy.
const EffectValues kPlain{80, 120, 15, 30, false};
const EffectValues kCleared{0, 100, 10, 0, true};
const EffectValues kDefaults{};

// Nearly every case has a code of its own, so a wrong result also tells which service it came
// from. Negative and predefined codes are included to show that no value is translated.
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceErrorTest,
    testing::Combine(
        testing::Values(
            ServiceErrorCase{"fill", PixelDepth::Eight, kCleared, [](auto& f) { f.failFill(21); }, 21},
            ServiceErrorCase{"copy", PixelDepth::Float, kDefaults, [](auto& f) { f.failCopy(22); }, 22},
            ServiceErrorCase{"iterate8", PixelDepth::Eight, kTiled,
                             [](auto& f) { f.failIterate(23, PixelDepth::Eight); }, 23},
            ServiceErrorCase{"iterate16", PixelDepth::Sixteen, kPlain,
                             [](auto& f) { f.failIterate(24, PixelDepth::Sixteen); }, 24},
            ServiceErrorCase{"iterate_float", PixelDepth::Float, kTiled,
                             [](auto& f) { f.failIterate(25, PixelDepth::Float); }, 25},
            // A sampler's error comes back through the kernel and the iterator, unchanged.
            ServiceErrorCase{"sampler8_cut", PixelDepth::Eight, kTiled, [](auto& f) { f.failSampler(26, 7); }, 26},
            ServiceErrorCase{"sampler8_plain", PixelDepth::Eight, kPlain, [](auto& f) { f.failSampler(27, 1); }, 27},
            ServiceErrorCase{"sampler16_cut", PixelDepth::Sixteen, kTiled,
                             [](auto& f) { f.failSampler(PF_Err_OUT_OF_MEMORY, 50); }, PF_Err_OUT_OF_MEMORY},
            ServiceErrorCase{"sampler16_plain", PixelDepth::Sixteen, kPlain, [](auto& f) { f.failSampler(-3, 2); },
                             -3},
            ServiceErrorCase{"sampler_float_cut", PixelDepth::Float, kTiled,
                             [](auto& f) { f.failSampler(28, 100); }, 28},
            ServiceErrorCase{"sampler_float_plain", PixelDepth::Float, kPlain,
                             [](auto& f) { f.failSampler(29, 1); }, 29}),
        testing::Bool()),
    [](const auto& info) {
      // The suffix keeps the names unique, which GoogleTest requires: the same case appears as
      // "copy_legacy" and as "copy_smart".
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_smart" : "_legacy");
    });

}  // namespace
}  // namespace tesselon::plugin_test
