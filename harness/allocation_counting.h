#pragma once
// Counts the heap allocations made while counting is on, split into those made by the
// headless host's code and those made by the plug-in (insideHostCode() false on that thread).
// Linking this library replaces the program's global operator new, which does the counting: the
// allocation tests and the benchmarks link it, nothing else may.
#include <cstdint>

namespace tesselon::test_support {

struct AllocationCounts {
  int64_t plugin = 0;
  int64_t host = 0;
  int64_t total() const { return plugin + host; }
};

// Counting is on while an AllocationCounting lives; only one may live at a time.
class AllocationCounting {
 public:
  AllocationCounting();
  ~AllocationCounting();
  AllocationCounting(const AllocationCounting&) = delete;
  AllocationCounting& operator=(const AllocationCounting&) = delete;

  AllocationCounts counts() const;
};

}  // namespace tesselon::test_support
