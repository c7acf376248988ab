// Checks of the host interface declarations that static_assert cannot express; the
// layouts themselves are asserted at compile time next to each declaration.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host_interface/ae_effect.h"

namespace {

TEST(HostAbiConstants, MultiCharacterLiteralGivesTheBgraCodeNotArgb) {
  // The literal is the pitfall itself; this file is built with -Wno-multichar for it.
  const int32_t literal = 'argb';
  EXPECT_EQ(literal, PF_PixelFormat_BGRA32);
  EXPECT_NE(literal, PF_PixelFormat_ARGB32);
}

struct TableCase {
  const char* name;
  size_t size;
  size_t slots;
};

// Every function table is a run of 8-byte slots, the integer slots included.
TEST(HostAbiTables, SizeIsSlotCountTimesEight) {
  const TableCase cases[] = {
      {"PF_InteractCallbacks", sizeof(PF_InteractCallbacks), 22},
      {"PF_ANSICallbacks", sizeof(PF_ANSICallbacks), 20},
      {"PF_ColorCallbacks", sizeof(PF_ColorCallbacks), 8},
      {"PF_UtilCallbacks", sizeof(PF_UtilCallbacks), 69},
      {"SPBasicSuite", sizeof(SPBasicSuite), 7},
      {"PF_Sampling8Suite1", sizeof(PF_Sampling8Suite1), 3},
      {"PF_Sampling16Suite1", sizeof(PF_Sampling16Suite1), 3},
      {"PF_SamplingFloatSuite1", sizeof(PF_SamplingFloatSuite1), 3},
      {"PF_WorldSuite2", sizeof(PF_WorldSuite2), 3},
      {"PF_Iterate8Suite1", sizeof(PF_Iterate8Suite1), 5},
      {"PF_Iterate16Suite1", sizeof(PF_Iterate16Suite1), 3},
      {"PF_IterateFloatSuite1", sizeof(PF_IterateFloatSuite1), 3},
      {"PF_WorldTransformSuite1", sizeof(PF_WorldTransformSuite1), 7},
      {"PF_FillMatteSuite2", sizeof(PF_FillMatteSuite2), 7},
      {"PF_PixelDataSuite1", sizeof(PF_PixelDataSuite1), 3},
      {"PF_HandleSuite1", sizeof(PF_HandleSuite1), 6},
      {"PF_PixelFormatSuite2", sizeof(PF_PixelFormatSuite2), 2},
      {"PF_PreRenderCallbacks", sizeof(PF_PreRenderCallbacks), 2},
      {"PF_SmartRenderCallbacks", sizeof(PF_SmartRenderCallbacks), 3},
  };
  for (const TableCase& c : cases) {
    EXPECT_EQ(c.size, c.slots * 8) << c.name;
  }
}

struct SuiteNameCase {
  const char* name;
  int32_t version;
  const char* expectedName;
  int32_t expectedVersion;
};

TEST(HostAbiSuites, NamesAndVersionsAreTheHostsExactStrings) {
  const SuiteNameCase cases[] = {
      {kPFSampling8Suite, kPFSampling8SuiteVersion1, "PF Sampling8 Suite", 1},
      {kPFSampling16Suite, kPFSampling16SuiteVersion1, "PF Sampling16 Suite", 1},
      {kPFSamplingFloatSuite, kPFSamplingFloatSuiteVersion1, "PF SamplingFloat Suite", 1},
      {kPFWorldSuite, kPFWorldSuiteVersion2, "PF World Suite", 2},
      {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, "PF iterateFloat Suite", 1},
      {kPFIterate16Suite, kPFIterate16SuiteVersion1, "PF iterate16 Suite", 1},
      {kPFIterate8Suite, kPFIterate8SuiteVersion1, "PF Iterate8 Suite", 1},
      {kPFHandleSuite, kPFHandleSuiteVersion1, "PF Handle Suite", 2},
  };
  for (const SuiteNameCase& c : cases) {
    EXPECT_EQ(std::string(c.name), c.expectedName);
    EXPECT_EQ(c.version, c.expectedVersion) << c.expectedName;
  }
}

extern "C" A_long formatInto(A_char* buffer, const A_char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, 64, format, args);
  va_end(args);
  return written;
}

// The ANSI sprintf slot is a C variadic function: arguments of mixed types reach it intact.
TEST(HostAbiTables, AnsiSprintfSlotPassesVariadicArguments) {
  PF_UtilCallbacks utils{};
  utils.ansi.sprintf = formatInto;
  char buffer[64] = {};
  const A_long written = utils.ansi.sprintf(buffer, "%s %d %.2f", "tile", 42, 0.5);
  EXPECT_STREQ(buffer, "tile 42 0.50");
  EXPECT_EQ(written, 12);
}

}  // namespace
