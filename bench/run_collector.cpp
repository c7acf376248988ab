#include "bench/run_collector.h"

#include <iomanip>

namespace tesselon::bench {

bool RunCollector::ReportContext(const Context& context) {
  progress_ << "Running " << context.executable_name << " on " << context.cpu_info.num_cpus << " CPUs\n";
  return true;
}

void RunCollector::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const std::string& name = run.run_name.function_name;
    if (run.error_occurred) {
      progress_ << "  " << name << ": failed: " << run.error_message << "\n";
      continue;
    }
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
    const double ms = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                      benchmark::GetTimeUnitMultiplier(run.time_unit);
    medians_[name] = ms;
    progress_ << "  " << std::left << std::setw(52) << name << std::right << std::fixed << std::setprecision(3)
              << std::setw(10) << ms << " ms\n";
  }
}

std::optional<double> RunCollector::medianMs(const std::string& name) const {
  const auto found = medians_.find(name);
  if (found == medians_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tesselon::bench
