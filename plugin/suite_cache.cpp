#include "plugin/suite_cache.h"

namespace tesselon {
namespace {

// The one failure the plug-in raises itself: a host suite it needs is missing. It is thrown as
// the bare host error number, so the entry point hands it back unchanged.
[[noreturn]] void raiseMissingSuite() { throw PF_Err{PF_Err_BAD_CALLBACK_PARAM}; }

struct SuiteName {
  const char* name;
  A_long version;
};

// Indexed by SuiteSlot.
constexpr SuiteName kSuiteNames[kSuiteSlotCount] = {
    {kPFSampling8Suite, kPFSampling8SuiteVersion1},
    {kPFSampling16Suite, kPFSampling16SuiteVersion1},
    {kPFSamplingFloatSuite, kPFSamplingFloatSuiteVersion1},
    {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1},
};

}  // namespace

SuiteCache::SuiteCache(SPBasicSuite* basic) : basic_(basic) {
  if (basic_ == nullptr) raiseMissingSuite();
}

SuiteCache::~SuiteCache() {
  for (std::size_t i = 0; i < kSuiteSlotCount; ++i) {
    if (slots_[i] != nullptr) basic_->ReleaseSuite(kSuiteNames[i].name, kSuiteNames[i].version);
  }
}

const void* SuiteCache::acquire(SuiteSlot slot) {
  const std::size_t index = static_cast<std::size_t>(slot);
  if (slots_[index] != nullptr) return slots_[index];
  const void* suite = nullptr;
  const SPErr err = basic_->AcquireSuite(kSuiteNames[index].name, kSuiteNames[index].version, &suite);
  // A failed acquisition that still handed back a table is not kept: the slot stays empty,
  // so nothing is released for a suite the host says it did not give.
  if (err != kSPNoError || suite == nullptr) raiseMissingSuite();
  slots_[index] = suite;
  return suite;
}

}  // namespace tesselon
