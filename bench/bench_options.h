#pragma once
// Run settings shared by every benchmark: wall-clock time (the work runs on several threads),
// a short minimum time and five repetitions, the fastest of which the table uses.
#include <benchmark/benchmark.h>

namespace tesselon::bench {

inline constexpr int kRepetitions = 5;

inline benchmark::internal::Benchmark* withRunSettings(benchmark::internal::Benchmark* b) {
  return b->UseRealTime()->MinTime(0.05)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
}

}  // namespace tesselon::bench
