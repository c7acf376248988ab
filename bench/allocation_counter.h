#pragma once
// Counts the heap allocations made while counting is on, split into those made by the
// headless host's code and those made by the plug-in (insideHostCode() false on that thread).
// This program's global operator new does the counting.
#include <cstdint>

namespace tesselon::bench {

struct AllocationCounts {
  int64_t plugin = 0;
  int64_t host = 0;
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

}  // namespace tesselon::bench
