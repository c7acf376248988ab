/*
 * Reduces the reported runs to one fastest time per benchmark name, which the tables later look
 * up, and writes progress as results come in. Failed runs are logged but not stored.
 */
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
    // Converts from the run's own unit: 2500 microseconds times 1e3 over 1e6 is 2.5 ms.
    const double ms = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                      benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == Run::RT_Iteration) {
      // emplace stores only the first time for a name; later repetitions replace it when faster.
      const auto [entry, added] = fastest_.emplace(name, ms);
      if (!added && ms < entry->second) entry->second = ms;
    } else if (run.aggregate_name == "median") {
      // Relies on the repetitions having been stored first, since operator[] adds a missing name
      // with 0.
      progress_ << "  " << std::left << std::setw(52) << name << std::right << std::fixed << std::setprecision(3)
                << std::setw(10) << ms << " ms median, " << std::setw(10) << fastest_[name] << " ms fastest\n";
    }
  }
}

std::optional<double> RunCollector::fastestMs(const std::string& name) const {
  const auto found = fastest_.find(name);
  if (found == fastest_.end()) return std::nullopt;
  return found->second;
}

}  // namespace tesselon::bench
