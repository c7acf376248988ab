#pragma once
// The table that the benchmark run ends with: every target as a ratio of two times measured in
// this run, marked met or not met, the allocation check and the largest difference from OpenCV.
#include <array>
#include <ostream>
#include <string>

#include "bench/allocation_check.h"
#include "bench/output_comparison.h"
#include "bench/run_collector.h"

namespace tesselon::bench {

struct MachineFacts {
  int hardwareThreads = 1;
  std::string loadAverage;  // /proc/loadavg's first three numbers, or empty
};

struct RunChecks {
  AllocationCheck allocations;
  std::array<OutputDifference, 3> differences;  // 8-bit, 16-bit, float
};

// The thread count of the scaling target.
inline constexpr int kScalingThreads = 8;

// Markdown, so that it can go into the README unchanged.
void printRatioTable(std::ostream& out, const RunCollector& runs, const MachineFacts& machine, const RunChecks& checks);

}  // namespace tesselon::bench
