// tesselon-bench: registers every measurement, checks allocations and the agreement with
// OpenCV, runs the benchmarks (Google Benchmark's flags apply, e.g. --benchmark_out=run.json)
// and ends with the ratio table. --no-checks leaves the checks out (for profiling one benchmark).
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/allocation_check.h"
#include "bench/frame_benchmarks.h"
#include "bench/fused_frame_benchmarks.h"
#include "bench/kernel_benchmarks.h"
#include "bench/output_comparison.h"
#include "bench/peer_benchmarks.h"
#include "bench/ratio_table.h"
#include "bench/run_collector.h"
#include "bench/sampler_benchmarks.h"

namespace {

using namespace tesselon::bench;

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(file >> one >> five >> fifteen)) return {};
  return one + " " + five + " " + fifteen;
}

// Removes --no-checks from the arguments; true when it was there.
bool takeNoChecksFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-checks") == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return found;
}

// Repetitions run in random order unless the caller chose: a burst of load on a shared machine
// then spreads over every benchmark instead of spoiling the ratios of a few.
std::vector<char*> withRandomInterleaving(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  const bool chosen = std::any_of(args.begin() + 1, args.end(), [](const char* arg) {
    return std::strncmp(arg, "--benchmark_enable_random_interleaving", 38) == 0;
  });
  if (!chosen) args.insert(args.begin() + 1, interleave);
  args.push_back(nullptr);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const bool runChecks = !takeNoChecksFlag(argc, argv);
  std::vector<char*> args = withRandomInterleaving(argc, argv);
  int argCount = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&argCount, args.data());
  if (benchmark::ReportUnrecognizedArguments(argCount, args.data())) return 1;

  MachineFacts machine;
  machine.hardwareThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  machine.loadAverage = loadAverage();
  std::vector<int> threadCounts{1};
  if (machine.hardwareThreads > 1) threadCounts.push_back(machine.hardwareThreads);

  registerKernelBenchmarks();
  registerSamplerBenchmarks();
  for (const int threads : threadCounts) registerKernelScalingBenchmark(threads);
  if (machine.hardwareThreads > kScalingThreads) registerKernelScalingBenchmark(kScalingThreads);
  registerFrameBenchmarks(threadCounts);
  if (machine.hardwareThreads > kScalingThreads) {
    registerFrameBenchmark(kHd, tesselon::headless::PixelDepth::Sixteen, TileWork::Plain, Quality::Low,
                           kScalingThreads);
  }
  registerPeerBenchmarks(threadCounts);
  registerFusedFrameBenchmarks(threadCounts);

  RunChecks checks;
  if (runChecks) {
    std::cout << "Checking allocations and the agreement with cv::remap...\n" << std::flush;
    checks.allocations = checkAllocations(machine.hardwareThreads);
    checks.differences = {largestDifference(tesselon::headless::PixelDepth::Eight, machine.hardwareThreads),
                          largestDifference(tesselon::headless::PixelDepth::Sixteen, machine.hardwareThreads),
                          largestDifference(tesselon::headless::PixelDepth::Float, machine.hardwareThreads)};
  }

  RunCollector collector(std::cout);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  printRatioTable(std::cout, collector, machine, checks);
  return 0;
}
