#pragma once
// The suites that the headless host's SPBasicSuite hands out, found by exact name and
// version, and how often each was asked for, handed out and released.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host_interface/ae_effect.h"

namespace tesselon::headless {

struct SuiteUsage {
  std::string name;
  A_long version = 0;
  int requests = 0;  // AcquireSuite calls for this name and version
  int grants = 0;    // of them, those that handed out a non-null table (whatever the error)
  int releases = 0;  // ReleaseSuite calls
  int outstanding() const { return grants - releases; }
};

class SuiteRegistry {
 public:
  // A registry holding the host's standard suites (see standardSuites in suite_tables.h).
  SuiteRegistry();

  // Adds or replaces a table; the table must outlive the registry.
  void add(const std::string& name, A_long version, const void* table);
  void remove(const std::string& name, A_long version);
  const void* find(const std::string& name, A_long version) const;  // null when absent

  // Bookkeeping, called by AcquireSuite and ReleaseSuite.
  void noteRequest(const std::string& name, A_long version, bool granted);
  void noteRelease(const std::string& name, A_long version);

  SuiteUsage usage(const std::string& name, A_long version) const;
  std::vector<SuiteUsage> allUsage() const;  // every name and version asked for or released
  // Forgets the counts (not the tables).
  void clearUsage();

 private:
  using Key = std::pair<std::string, A_long>;
  mutable std::mutex mutex_;
  std::map<Key, const void*> tables_;
  std::map<Key, SuiteUsage> usage_;
};

}  // namespace tesselon::headless
