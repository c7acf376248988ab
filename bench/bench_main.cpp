// tesselon-bench: registers every measurement, checks allocations and the agreement with
// OpenCV, runs the benchmarks (Google Benchmark's flags apply, e.g. --benchmark_out=run.json)
// and ends with the ratio table.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/allocation_check.h"
#include "bench/frame_benchmarks.h"
#include "bench/kernel_benchmarks.h"
#include "bench/output_comparison.h"
#include "bench/peer_benchmarks.h"
#include "bench/ratio_table.h"
#include "bench/run_collector.h"

namespace {

using namespace tesselon::bench;

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(file >> one >> five >> fifteen)) return {};
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  MachineFacts machine;
  machine.hardwareThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  machine.loadAverage = loadAverage();
  std::vector<int> threadCounts{1};
  if (machine.hardwareThreads > 1) threadCounts.push_back(machine.hardwareThreads);

  registerKernelBenchmarks();
  registerFrameBenchmarks(threadCounts);
  if (machine.hardwareThreads > kScalingThreads) {
    registerFrameBenchmark(kHd, tesselon::headless::PixelDepth::Sixteen, TileWork::Plain, Quality::Low,
                           kScalingThreads);
  }
  registerPeerBenchmarks(threadCounts);

  std::cout << "Checking allocations and the agreement with cv::remap...\n" << std::flush;
  RunChecks checks;
  checks.allocations = checkAllocations(machine.hardwareThreads);
  checks.differences = {largestDifference(tesselon::headless::PixelDepth::Eight, machine.hardwareThreads),
                        largestDifference(tesselon::headless::PixelDepth::Sixteen, machine.hardwareThreads),
                        largestDifference(tesselon::headless::PixelDepth::Float, machine.hardwareThreads)};

  RunCollector collector(std::cout);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  printRatioTable(std::cout, collector, machine, checks);
  return 0;
}
