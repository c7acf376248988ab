/*
 * Maps a suite's name and version to its function table, and keeps a separate tally of how often
 * each pair was requested, granted and released. Lookups and tallies are independent: find()
 * counts nothing, so the caller reports the outcome through noteRequest() and noteRelease(). One
 * mutex guards both maps.
 */
#include "headless_host/callbacks/suite_registry.h"

#include "headless_host/callbacks/suite_tables.h"

namespace tesselon::headless {

// Only addresses are stored, so the tables must outlive the registry.
SuiteRegistry::SuiteRegistry() {
  add(kPFSampling8Suite, kPFSampling8SuiteVersion1, &sampling8Suite());
  add(kPFSampling16Suite, kPFSampling16SuiteVersion1, &sampling16Suite());
  add(kPFSamplingFloatSuite, kPFSamplingFloatSuiteVersion1, &samplingFloatSuite());
  add(kPFWorldSuite, kPFWorldSuiteVersion2, &worldSuite2());
  add(kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, &iterateFloatSuite());
  add(kPFIterate8Suite, kPFIterate8SuiteVersion1, &iterate8Suite());
  add(kPFIterate16Suite, kPFIterate16SuiteVersion1, &iterate16Suite());
}

void SuiteRegistry::add(const std::string& name, A_long version, const void* table) {
  std::lock_guard lock(mutex_);
  // Adding a pair that is already there replaces its table.
  tables_[{name, version}] = table;
}

void SuiteRegistry::remove(const std::string& name, A_long version) {
  std::lock_guard lock(mutex_);
  tables_.erase({name, version});
}

// The version must match exactly; a neighbouring one is not offered instead.
const void* SuiteRegistry::find(const std::string& name, A_long version) const {
  std::lock_guard lock(mutex_);
  auto it = tables_.find({name, version});
  return it == tables_.end() ? nullptr : it->second;
}

void SuiteRegistry::noteRequest(const std::string& name, A_long version, bool granted) {
  std::lock_guard lock(mutex_);
  // The first mention of a pair creates its entry, refused requests included, hence the name and
  // version are filled in here. Three requests with one refusal leave requests at 3 and grants at
  // 2.
  SuiteUsage& u = usage_[{name, version}];
  u.name = name;
  u.version = version;
  ++u.requests;
  u.grants += granted ? 1 : 0;
}

void SuiteRegistry::noteRelease(const std::string& name, A_long version) {
  std::lock_guard lock(mutex_);
  SuiteUsage& u = usage_[{name, version}];
  u.name = name;
  u.version = version;
  ++u.releases;
}

SuiteUsage SuiteRegistry::usage(const std::string& name, A_long version) const {
  std::lock_guard lock(mutex_);
  auto it = usage_.find({name, version});
  // A pair that was not used yields a fresh record and adds no entry, so asking does not alter
  // allUsage().
  if (it == usage_.end()) return SuiteUsage{name, version};
  return it->second;
}

std::vector<SuiteUsage> SuiteRegistry::allUsage() const {
  std::lock_guard lock(mutex_);
  std::vector<SuiteUsage> out;
  for (const auto& [key, u] : usage_) out.push_back(u);
  return out;
}

// Clears the tallies only; the registered tables stay available.
void SuiteRegistry::clearUsage() {
  std::lock_guard lock(mutex_);
  usage_.clear();
}

}  // namespace tesselon::headless
