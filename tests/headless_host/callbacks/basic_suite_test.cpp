// The basic suite: suites found by exact name and version on the thread's current host,
// usage counts, the four kinds of suite fault, and the small helper functions.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "headless_host/callbacks/host_context.h"
#include "headless_host/callbacks/suite_tables.h"

namespace tesselon::headless {
namespace {

// Exercises suite lookup through the basic suite's function table, which takes no host argument
// and works on whichever host a CurrentHostScope has made current on the thread. Acquiring and
// releasing update that host's usage record, kept per name and version, and the tests read it back
// beside the returned error and table pointer. Table-driven cases cover the standard suites and
// the injected faults; single tests cover counting, nested hosts, string comparison and memory
// blocks.
struct SuiteCase {
  const char* name;
  A_long version;
  const void* table;
};

const SPBasicSuite& basic() { return basicSuite(); }

class StandardSuites : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(StandardSuites, AreFoundByExactNameAndVersion) {
  HostContext host;
  CurrentHostScope current(&host);
  const SuiteCase& c = GetParam();
  const void* table = nullptr;
  EXPECT_EQ(basic().AcquireSuite(c.name, c.version, &table), kSPNoError);
  // The pointer itself is compared, so the table functions must return the same object on each
  // call.
  EXPECT_EQ(table, c.table);

  // Another version, or the name in another case, is another suite.
  std::string upper(c.name);
  // The cast keeps the argument in the range toupper accepts; a negative char would be undefined
  // behaviour.
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  for (auto [name, version] : {std::pair{std::string(c.name), c.version + 1}, std::pair{upper, c.version}}) {
    // Starts from a non-null pointer, so the null check below proves that a refused request clears
    // the caller's table and does not merely leave it alone.
    table = &host;
    EXPECT_EQ(basic().AcquireSuite(name.c_str(), version, &table), kSPSuiteNotFoundError) << name;
    EXPECT_EQ(table, nullptr) << name;
  }
  EXPECT_EQ(basic().ReleaseSuite(c.name, c.version), kSPNoError);
  const SuiteUsage usage = host.suites.usage(c.name, c.version);
  // The two misses above are not counted here, because usage is kept under the exact name and
  // version that was asked for.
  EXPECT_EQ(usage.requests, 1);
  EXPECT_EQ(usage.grants, 1);
  EXPECT_EQ(usage.releases, 1);
  EXPECT_EQ(usage.outstanding(), 0);
}

// The spelling matters to the exact lookup: "PF Iterate8 Suite" has a capital I, while the 16-bit
// and float names have a small one. The world suite is the one registered here at version 2.
INSTANTIATE_TEST_SUITE_P(
    Registry, StandardSuites,
    ::testing::Values(SuiteCase{"PF Sampling8 Suite", 1, &sampling8Suite()},
                      SuiteCase{"PF Sampling16 Suite", 1, &sampling16Suite()},
                      SuiteCase{"PF SamplingFloat Suite", 1, &samplingFloatSuite()},
                      SuiteCase{"PF World Suite", 2, &worldSuite2()},
                      SuiteCase{"PF iterateFloat Suite", 1, &iterateFloatSuite()},
                      SuiteCase{"PF Iterate8 Suite", 1, &iterate8Suite()},
                      SuiteCase{"PF iterate16 Suite", 1, &iterate16Suite()}));

// The error handed to the fault and the error the caller sees are separate, since a kind of fault
// may ignore the first: Missing is given 99 but returns kSPSuiteNotFoundError, and NullTable is
// given 77 but reports success.
struct FaultCase {
  SuiteFault fault;
  SPErr error;          // the error given to the fault
  SPErr returned;       // what AcquireSuite returns
  bool tableHandedOut;  // the real table is written
};

class SuiteFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SuiteFaults, ActAsDeclared) {
  HostContext host;
  CurrentHostScope current(&host);
  const FaultCase& c = GetParam();
  host.faults.setSuiteFault(kPFWorldSuite, kPFWorldSuiteVersion2, c.fault, c.error);
  const void* table = &host;
  EXPECT_EQ(basic().AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &table), c.returned);
  EXPECT_EQ(table, c.tableHandedOut ? static_cast<const void*>(&worldSuite2()) : nullptr);
  const SuiteUsage usage = host.suites.usage(kPFWorldSuite, kPFWorldSuiteVersion2);
  EXPECT_EQ(usage.requests, 1);
  // A grant follows the table, not the return value. ErrorWithTable returns 88 and still counts
  // one grant, while NullTable returns no error and counts none.
  EXPECT_EQ(usage.grants, c.tableHandedOut ? 1 : 0);
  const auto calls = host.log.callsTo("AcquireSuite");
  // Must stop the test on failure, because the lines below index the first entry.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text("name"), kPFWorldSuite);
  EXPECT_EQ(calls[0].integer("version"), 2);
  EXPECT_EQ(calls[0].result, c.returned);

  // Other suites are not affected, and clearing the fault restores the suite.
  EXPECT_EQ(basic().AcquireSuite(kPFSampling8Suite, 1, &table), kSPNoError);
  // A fault is held per name and version, so clearing needs the same pair that set it.
  host.faults.clearSuiteFault(kPFWorldSuite, kPFWorldSuiteVersion2);
  EXPECT_EQ(basic().AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &table), kSPNoError);
  EXPECT_EQ(table, &worldSuite2());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SuiteFaults,
                         ::testing::Values(FaultCase{SuiteFault::Missing, 99, kSPSuiteNotFoundError, false},
                                           FaultCase{SuiteFault::AcquireError, 77, 77, false},
                                           FaultCase{SuiteFault::NullTable, 77, kSPNoError, false},
                                           FaultCase{SuiteFault::ErrorWithTable, 88, 88, true}));

TEST(BasicSuite, CountsEveryRequestGrantAndRelease) {
  HostContext host;
  CurrentHostScope current(&host);
  const void* table = nullptr;
  basic().AcquireSuite(kPFSampling16Suite, 1, &table);
  basic().AcquireSuite(kPFSampling16Suite, 1, &table);
  basic().ReleaseSuite(kPFSampling16Suite, 1);
  basic().AcquireSuite("No Such Suite", 1, &table);
  SuiteUsage usage = host.suites.usage(kPFSampling16Suite, 1);
  EXPECT_EQ(usage.requests, 2);
  EXPECT_EQ(usage.grants, 2);
  EXPECT_EQ(usage.releases, 1);
  // Outstanding is grants less releases, here 2 - 1.
  EXPECT_EQ(usage.outstanding(), 1);
  usage = host.suites.usage("No Such Suite", 1);
  EXPECT_EQ(usage.requests, 1);
  EXPECT_EQ(usage.grants, 0);
  // The failed request has an entry of its own, so the two are the 16-bit sampling suite and "No
  // Such Suite".
  EXPECT_EQ(host.suites.allUsage().size(), 2u);
  // A suite taken out of the registry is no longer found.
  host.suites.remove(kPFSampling16Suite, 1);
  // Removal takes effect at once, even though one earlier acquisition is still outstanding.
  EXPECT_EQ(basic().AcquireSuite(kPFSampling16Suite, 1, &table), kSPSuiteNotFoundError);
  EXPECT_EQ(table, nullptr);
}

TEST(BasicSuite, ServesOnlyTheThreadsCurrentHost) {
  HostContext first;
  HostContext second;
  const void* table = &first;
  // With no scope open there is no host to ask, which is reported as a bad parameter and not as a
  // missing suite. The table is cleared all the same.
  EXPECT_EQ(basic().AcquireSuite(kPFSampling8Suite, 1, &table), kSPBadParameterError);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(basic().ReleaseSuite(kPFSampling8Suite, 1), kSPBadParameterError);
  {
    CurrentHostScope outer(&first);
    {
      // The inner scope replaces the first host until its block ends, then the first is current
      // again. So the acquisition is counted on the second host and the release below on the
      // first.
      CurrentHostScope inner(&second);
      basic().AcquireSuite(kPFSampling8Suite, 1, &table);
    }
    basic().ReleaseSuite(kPFSampling8Suite, 1);
    // A host is current here, so these refusals come from the null name and the null table pointer
    // alone.
    EXPECT_EQ(basic().AcquireSuite(nullptr, 1, &table), kSPBadParameterError);
    EXPECT_EQ(basic().AcquireSuite(kPFSampling8Suite, 1, nullptr), kSPBadParameterError);
  }
  EXPECT_EQ(second.suites.usage(kPFSampling8Suite, 1).grants, 1);
  EXPECT_EQ(second.suites.usage(kPFSampling8Suite, 1).releases, 0);
  EXPECT_EQ(first.suites.usage(kPFSampling8Suite, 1).grants, 0);
  EXPECT_EQ(first.suites.usage(kPFSampling8Suite, 1).releases, 1);
  EXPECT_EQ(currentHost(), nullptr);
}

TEST(BasicSuite, IsEqualComparesExactly) {
  struct Case {
    const char* a;
    const char* b;
    SPBoolean equal;
  };
  // A null on either side compares as unequal and is not dereferenced, while two empty strings are
  // equal.
  for (const Case& c : {Case{"PF World Suite", "PF World Suite", 1}, Case{"PF World Suite", "PF world Suite", 0},
                        Case{"", "", 1}, Case{"a", "ab", 0}, Case{nullptr, "a", 0}, Case{"a", nullptr, 0}}) {
    EXPECT_EQ(basic().IsEqual(c.a, c.b), c.equal) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
}

TEST(BasicSuite, BlocksCanBeAllocatedGrownAndFreed) {
  void* block = nullptr;
  ASSERT_EQ(basic().AllocateBlock(16, &block), kSPNoError);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x5A, 16);
  void* grown = nullptr;
  // From here on only the grown pointer may be used or freed, since reallocating may have moved
  // the block.
  ASSERT_EQ(basic().ReallocateBlock(block, 4096, &grown), kSPNoError);
  ASSERT_NE(grown, nullptr);
  // Byte 15 is the last one of the original 16, so it shows that the old contents were carried
  // over in full.
  EXPECT_EQ(static_cast<unsigned char*>(grown)[15], 0x5A);
  EXPECT_EQ(basic().FreeBlock(grown), kSPNoError);
  EXPECT_EQ(basic().AllocateBlock(16, nullptr), kSPBadParameterError);
  EXPECT_EQ(basic().Undefined(), kSPUnimplementedError);
}

}  // namespace
}  // namespace tesselon::headless
