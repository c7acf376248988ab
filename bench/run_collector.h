#pragma once
// A Google Benchmark reporter that keeps the fastest of each benchmark's repetitions (wall clock,
// ms per iteration) for the ratio table, and prints one short line per benchmark. The fastest
// repetition is the one least disturbed by other work on a shared machine, on either side of a ratio.
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace tesselon::bench {

class RunCollector : public benchmark::BenchmarkReporter {
 public:
  explicit RunCollector(std::ostream& progress) : progress_(progress) {}
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

  // The fastest repetition's ms per iteration of a benchmark by its registered name; nothing
  // when it did not run or failed.
  std::optional<double> fastestMs(const std::string& name) const;

 private:
  std::ostream& progress_;
  std::map<std::string, double> fastest_;
};

}  // namespace tesselon::bench
