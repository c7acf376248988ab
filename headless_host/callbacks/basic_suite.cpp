// The basic suite (PF_InData::pica_basicP). AcquireSuite and ReleaseSuite take no effect
// reference, so they serve the thread's current host: its registry, usage counts and faults.
#include <cstdlib>
#include <cstring>

#include "headless_host/callbacks/callback_guard.h"
#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/callbacks/suite_tables.h"

namespace tesselon::headless {
namespace callbacks {

// The registry's answer comes first, then an injected fault may override it; what is stored,
// counted and logged is the final outcome, the one the plug-in sees.
SPErr acquireSuite(const char* name, A_long version, const void** suite) {
  return guardedCallback([&]() -> SPErr {
    HostContext* host = currentHost();
    // Cleared before the other checks, so that a call without a current host or a name still
    // leaves null behind. That early return is neither counted nor logged.
    if (suite != nullptr) *suite = nullptr;
    if (host == nullptr || name == nullptr || suite == nullptr) return kSPBadParameterError;
    const std::string suiteName(name);
    const void* table = host->suites.find(suiteName, version);
    SPErr err = table != nullptr ? kSPNoError : kSPSuiteNotFoundError;
    // A fault sets table and error separately: NullTable reports success without a table, while
    // ErrorWithTable returns an error beside whatever the lookup found, which is still null for an
    // unknown suite.
    if (auto fault = host->faults.suiteFault(suiteName, version)) {
      switch (fault->first) {
        case SuiteFault::Missing: table = nullptr; err = kSPSuiteNotFoundError; break;
        case SuiteFault::AcquireError: table = nullptr; err = fault->second; break;
        case SuiteFault::NullTable: table = nullptr; err = kSPNoError; break;
        case SuiteFault::ErrorWithTable: err = fault->second; break;
      }
    }
    *suite = table;
    // The last argument follows the table and not the error, so a known suite under ErrorWithTable
    // is noted with true.
    host->suites.noteRequest(suiteName, version, table != nullptr);
    host->log.record(LoggedCall{"AcquireSuite", {{"name", suiteName}, {"version", int64_t{version}}}, err});
    return err;
  }, kSPOutOfMemoryError, kSPBadParameterError);
}

SPErr releaseSuite(const char* name, A_long version) {
  return guardedCallback([&]() -> SPErr {
    HostContext* host = currentHost();
    if (host == nullptr || name == nullptr) return kSPBadParameterError;
    const std::string suiteName(name);
    host->suites.noteRelease(suiteName, version);
    host->log.record(LoggedCall{"ReleaseSuite", {{"name", suiteName}, {"version", int64_t{version}}}, kSPNoError});
    return kSPNoError;
  }, kSPOutOfMemoryError, kSPBadParameterError);
}

}  // namespace callbacks

namespace {

// A null token equals nothing, not even another null, as strcmp must not be given one.
SPBoolean isEqual(const char* token1, const char* token2) {
  if (token1 == nullptr || token2 == nullptr) return 0;
  return std::strcmp(token1, token2) == 0 ? 1 : 0;
}

// Zero bytes are asked for as one, since malloc(0) may return null, which would be reported here
// as out of memory.
SPErr allocateBlock(size_t size, void** block) {
  HostCodeScope hostCode;
  if (block == nullptr) return kSPBadParameterError;
  *block = std::malloc(size == 0 ? 1 : size);
  return *block != nullptr ? kSPNoError : kSPOutOfMemoryError;
}

SPErr freeBlock(void* block) {
  HostCodeScope hostCode;
  std::free(block);
  return kSPNoError;
}

// A null block makes this a plain allocation. On failure *new_block is left as it was, so the
// caller must look at the error before using it.
SPErr reallocateBlock(void* block, size_t new_size, void** new_block) {
  HostCodeScope hostCode;
  if (new_block == nullptr) return kSPBadParameterError;
  void* moved = std::realloc(block, new_size == 0 ? 1 : new_size);
  if (moved == nullptr) return kSPOutOfMemoryError;  // the old block stays valid
  *new_block = moved;
  return kSPNoError;
}

SPErr undefined() { return kSPUnimplementedError; }

}  // namespace

// The initialisers are positional: their order must match the members of SPBasicSuite. The table
// is built on the first call and shared by every caller after it.
const SPBasicSuite& basicSuite() {
  static const SPBasicSuite table{callbacks::acquireSuite, callbacks::releaseSuite, isEqual, allocateBlock,
                                  freeBlock, reallocateBlock, undefined};
  return table;
}

}  // namespace tesselon::headless
