#pragma once
// The host suites acquired during one command: each is acquired at its first use and
// released exactly once when the cache is destroyed, also while an exception passes.
#include <cstddef>

#include "host_interface/ae_effect.h"

namespace tesselon {

enum class SuiteSlot : std::size_t { Sampling8, Sampling16, SamplingFloat, IterateFloat };
inline constexpr std::size_t kSuiteSlotCount = 4;

template <class Suite>
struct SuiteSlotOf;
template <>
struct SuiteSlotOf<PF_Sampling8Suite1> {
  static constexpr SuiteSlot slot = SuiteSlot::Sampling8;
};
template <>
struct SuiteSlotOf<PF_Sampling16Suite1> {
  static constexpr SuiteSlot slot = SuiteSlot::Sampling16;
};
template <>
struct SuiteSlotOf<PF_SamplingFloatSuite1> {
  static constexpr SuiteSlot slot = SuiteSlot::SamplingFloat;
};
template <>
struct SuiteSlotOf<PF_IterateFloatSuite1> {
  static constexpr SuiteSlot slot = SuiteSlot::IterateFloat;
};

class SuiteCache {
 public:
  // Raises the missing-suite error when the host gives no basic suite.
  explicit SuiteCache(SPBasicSuite* basic);
  ~SuiteCache();
  SuiteCache(const SuiteCache&) = delete;
  SuiteCache& operator=(const SuiteCache&) = delete;

  // The suite's table; acquired on first use. An error or a null table raises the
  // missing-suite error and leaves the slot empty.
  template <class Suite>
  const Suite& get() {
    return *static_cast<const Suite*>(acquire(SuiteSlotOf<Suite>::slot));
  }

 private:
  const void* acquire(SuiteSlot slot);

  SPBasicSuite* basic_;
  const void* slots_[kSuiteSlotCount] = {};
};

}  // namespace tesselon
