#pragma once
// A Google Benchmark reporter that keeps the median of each benchmark's repetitions (wall
// clock, ms per iteration) for the ratio table, and prints one short line per benchmark.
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

  // The median ms per iteration of a benchmark by its registered name; nothing when it did
  // not run or failed.
  std::optional<double> medianMs(const std::string& name) const;

 private:
  std::ostream& progress_;
  std::map<std::string, double> medians_;
};

}  // namespace tesselon::bench
