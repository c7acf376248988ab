/*
 * Turns the collected benchmark times into Markdown tables and marks the targets as met or not.
 * Times are looked up by benchmark name, and a missing one stays an empty optional through ratios
 * and formatting until it is printed as n/a. The names asked for must equal the registered ones,
 * or a measured time reads as missing. One Verdicts object is handed through the tables that have
 * targets, and the closing line reads its counts, so that line has to come after them.
 */
#include "bench/ratio_table.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/bench_frames.h"
#include "bench/bench_names.h"
#include "bench/bench_options.h"
#include "bench/fused_frame_benchmarks.h"

namespace tesselon::bench {
namespace {

using headless::PixelDepth;
using Time = std::optional<double>;

// Keep this order in step with RunChecks::differences, which printChecks pairs with these entries
// by index.
constexpr PixelDepth kDepths[] = {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float};

// The precision is passed through the asterisk in the format. Should a value ever need more than
// 31 characters, snprintf cuts the text instead of writing past the buffer.
std::string number(Time value, int decimals) {
  if (!value) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, *value);
  return text;
}

// A denominator of zero or less counts as no result, so a division by zero never reaches a table.
// For example, 6.0 ms over 4.0 ms gives 1.5, and a missing time on either side gives an empty
// result.
Time ratioOf(Time numerator, Time denominator) {
  if (!numerator || !denominator || *denominator <= 0) return std::nullopt;
  return *numerator / *denominator;
}

// The sign is kept, so the result is negative when noise makes a the smaller of the two times.
Time differenceOf(Time a, Time b) {
  if (!a || !b) return std::nullopt;
  return *a - *b;
}

// Tallies the targets as the table marks them.
class Verdicts {
 public:
  // The && tests for a value before the dereference, so an empty ratio is never read. A ratio
  // equal to the limit is still met.
  std::string atMost(Time ratio, double limit) { return mark(ratio, ratio && *ratio <= limit); }
  std::string atLeast(Time ratio, double limit) { return mark(ratio, ratio && *ratio >= limit); }
  // A check has no ratio of its own, so 0.0 merely stands for "known"; mark looks at whether a
  // value is present and takes the verdict from met.
  std::string holds(bool known, bool met) { return mark(known ? Time(0.0) : std::nullopt, met); }
  int met() const { return met_; }
  int total() const { return total_; }

 private:
  // The total rises even when the value is missing, so a benchmark that failed or did not run
  // counts against the result instead of dropping out of it. Call this once per printed target,
  // and not at all for rows shown without one.
  std::string mark(Time ratio, bool met) {
    ++total_;
    if (!ratio) return "n/a";
    if (met) ++met_;
    return met ? "met" : "**not met**";
  }
  int met_ = 0;
  int total_ = 0;
};

// The divisor of the remap targets: the faster of OpenCV's two precomputed-map forms.
Time fasterOf(Time a, Time b) {
  // With one form missing the other is used alone; with both missing the returned b is empty too,
  // and the ratios built on it become n/a.
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// A whole frame against cv::remap: Cut Tiles off, and Cut Tiles with overlap.
double plainRemapLimitOf(PixelDepth depth) { return depth == PixelDepth::Eight ? 3.0 : 1.0; }
// If the 8-bit remap takes 2.0 ms, the overlap render may take up to 10.0 ms; at the other depths
// the same remap time allows 3.0 ms.
double cutRemapLimitOf(PixelDepth depth) { return depth == PixelDepth::Eight ? 5.0 : 1.5; }

// Prints one decimal, while the verdict compares the full value. A limit with a second decimal
// would therefore be shown rounded.
std::string limitText(double limit) { return "≤ " + number(limit, 1); }

// Each row divides the two low-quality renders by the faster ready-map remap of the same size,
// depth and thread count. With fixed maps at 2.0 ms, float maps at 1.8 ms and an 8-bit plain
// render at 4.5 ms, the divisor is 1.8, the ratio 2.50, and the limit of 3.0 is met.
void printRemapTable(std::ostream& out, const RunCollector& runs, const std::vector<int>& threadCounts,
                     Verdicts& verdicts) {
  out << "### Tiled render against cv::remap (low quality, ms per frame)\n\n"
      << "7680x4320 runs on all threads only and is shown for reference, without targets.\n\n"
      << "| depth | frame | threads | memcpy | remap, fixed maps | remap, float maps | remap, building maps "
         "| Cut Tiles off | ÷ remap | target | | Cut Tiles + overlap | ÷ remap | target | |\n"
      << "|---|---|--:|--:|--:|--:|--:|--:|--:|---|---|--:|--:|---|---|\n";
  for (const PixelDepth depth : kDepths) {
    for (const FrameSize size : {kHd, kUhd, k8k}) {
      // The largest frame is told apart by its width alone. Its target cells stay empty and the
      // verdict calls are skipped with them, so these rows leave the tally unchanged.
      const bool targeted = size.width != k8k.width;
      for (const int threads : threadCounts) {
        // registerPeerBenchmarks registers remaps of this size for its last thread count only, so
        // a row for another count would have no divisor.
        if (!targeted && threads != threadCounts.back()) continue;
        // The copy's name carries no thread count, so the same time repeats in the rows of one
        // size and depth.
        const Time copy = runs.fastestMs(copyBenchName(size, depth));
        const Time remapFixed = runs.fastestMs(remapBenchName(size, depth, RemapVariant::FixedMaps, threads));
        const Time remapFloat = runs.fastestMs(remapBenchName(size, depth, RemapVariant::FloatMaps, threads));
        const Time remap = fasterOf(remapFixed, remapFloat);
        // Shown for comparison only: map building is kept out of the divisor, which would
        // otherwise grow and make the ratios look better.
        const Time remapBuilding = runs.fastestMs(remapBenchName(size, depth, RemapVariant::BuildingMaps, threads));
        const Time plain = runs.fastestMs(frameBenchName(size, depth, TileWork::Plain, Quality::Low, threads));
        const Time cut = runs.fastestMs(frameBenchName(size, depth, TileWork::CutOverlap, Quality::Low, threads));
        const Time plainRatio = ratioOf(plain, remap);
        const Time cutRatio = ratioOf(cut, remap);
        const double plainLimit = plainRemapLimitOf(depth);
        const double cutLimit = cutRemapLimitOf(depth);
        out << "| " << depthLabel(depth) << " | " << sizeName(size) << " | " << threads << " | " << number(copy, 2)
            << " | " << number(remapFixed, 2) << " | " << number(remapFloat, 2) << " | " << number(remapBuilding, 2)
            << " | " << number(plain, 2) << " | " << number(plainRatio, 2) << " | "
            << (targeted ? limitText(plainLimit) : "") << " | " << (targeted ? verdicts.atMost(plainRatio, plainLimit) : "")
            << " | " << number(cut, 2) << " | " << number(cutRatio, 2) << " | " << (targeted ? limitText(cutLimit) : "")
            << " | " << (targeted ? verdicts.atMost(cutRatio, cutLimit) : "") << " |\n";
      }
    }
  }
  out << "\n";
}

// The frame renderer's whole 8-bit RGBA frames against cv::remap 8UC4 on ready maps; the
// targets hold for the path the processor chooses (the fused rows in its widest lanes).
constexpr double kFusedPlainRemapLimit = 1.7;
// With a remap of 2.0 ms, these two limits allow 3.4 ms for the uncut frame and 8.0 ms for the
// overlapping tiles.
constexpr double kFusedCutRemapLimit = 4.0;

// Prints one row for each measured path within a size and thread count. The high-quality times at
// the end of a row are for reference and get neither ratio nor verdict.
void printFusedFrameTable(std::ostream& out, const RunCollector& runs, const std::vector<int>& threadCounts,
                          Verdicts& verdicts) {
  const frame_renderer::FramePath chosen = frame_renderer::bestFramePath();
  out << "### The frame renderer (frei0r filter, web page) against cv::remap, 8-bit RGBA (ms per frame)\n\n"
      << "Every path this processor has; the targets hold for the one it chooses ("
      << frame_renderer::framePathName(chosen) << "). \"scalar\" is the per-pixel path through the kernels "
      << "and the sampler.\n\n"
      << "| frame | threads | path | remap 8UC4, ready maps | Cut Tiles off | ÷ remap | target | | "
         "Cut Tiles + overlap | ÷ remap | target | | full quality, off | full quality, overlap |\n"
      << "|---|--:|---|--:|--:|--:|---|---|--:|--:|---|---|--:|--:|\n";
  for (const FrameSize size : {kHd, kUhd}) {
    for (const int threads : threadCounts) {
      // Looked up outside the path loop because the remap does not depend on the path: the rows of
      // one group share this divisor and can be compared directly.
      const Time remap =
          fasterOf(runs.fastestMs(remapBenchName(size, PixelDepth::Eight, RemapVariant::FixedMaps, threads)),
                   runs.fastestMs(remapBenchName(size, PixelDepth::Eight, RemapVariant::FloatMaps, threads)));
      for (const frame_renderer::FramePath path : measuredFramePaths()) {
        // Slower paths are listed but not judged. The tally thus gains two verdicts per size and
        // thread count, however many paths are measured, provided that the chosen one is among
        // them.
        const bool targeted = path == chosen;
        const Time plain = runs.fastestMs(fusedFrameBenchName(size, TileWork::Plain, Quality::Low, path, threads));
        const Time cut = runs.fastestMs(fusedFrameBenchName(size, TileWork::CutOverlap, Quality::Low, path, threads));
        const Time plainHigh = runs.fastestMs(fusedFrameBenchName(size, TileWork::Plain, Quality::High, path, threads));
        const Time cutHigh =
            runs.fastestMs(fusedFrameBenchName(size, TileWork::CutOverlap, Quality::High, path, threads));
        const Time plainRatio = ratioOf(plain, remap);
        const Time cutRatio = ratioOf(cut, remap);
        out << "| " << sizeName(size) << " | " << threads << " | " << frame_renderer::framePathName(path) << " | "
            << number(remap, 2) << " | " << number(plain, 2) << " | " << number(plainRatio, 2) << " | "
            << (targeted ? limitText(kFusedPlainRemapLimit) : "") << " | "
            << (targeted ? verdicts.atMost(plainRatio, kFusedPlainRemapLimit) : "") << " | " << number(cut, 2)
            << " | " << number(cutRatio, 2) << " | " << (targeted ? limitText(kFusedCutRemapLimit) : "") << " | "
            << (targeted ? verdicts.atMost(cutRatio, kFusedCutRemapLimit) : "") << " | " << number(plainHigh, 2)
            << " | " << number(cutHigh, 2) << " |\n";
      }
    }
  }
  out << "\n";
}

// One bilinear sample through the headless host's sampler callback against a whole cv::remap
// pixel of the same depth (1 thread, ready maps).
double sampleLimitOf(PixelDepth depth) { return depth == PixelDepth::Eight ? 1.4 : 0.6; }

// Only the host callback's ratio has a target. The library and area samples are there to show how
// much of the cost comes from the callback route and from the wider sampling.
void printSamplerTable(std::ostream& out, const RunCollector& runs, Verdicts& verdicts) {
  const double pixels = double{kHd.width} * kHd.height;
  // Converts milliseconds per frame to nanoseconds per pixel: at 1920x1080, 2.0736 ms is 2,073,600
  // ns over as many pixels, or 1 ns. This holds only for benchmarks whose iteration covers one
  // whole kHd frame, so the sampler runs must take that many samples.
  const auto perPixel = [&](Time ms) { return ms ? Time(*ms * 1e6 / pixels) : std::nullopt; };
  out << "### One bilinear sample against a whole cv::remap pixel (1 thread, " << sizeName(kHd) << ", ns)\n\n"
      << "Through the headless host's sampler callback as the plug-in's kernel calls it (the call counted, the "
         "sampler fault looked at), and straight from the pixel services library, at the positions of the plain "
         "tile mapping.\n\n"
      << "| depth | remap pixel | sample through the callback | ÷ remap pixel | target | | library sample | "
         "÷ remap pixel | area sample through the callback (high-quality radii) |\n"
      << "|---|--:|--:|--:|---|---|--:|--:|--:|\n";
  for (const PixelDepth depth : kDepths) {
    const Time remap = perPixel(fasterOf(runs.fastestMs(remapBenchName(kHd, depth, RemapVariant::FixedMaps, 1)),
                                         runs.fastestMs(remapBenchName(kHd, depth, RemapVariant::FloatMaps, 1))));
    const Time callback = perPixel(runs.fastestMs(samplerBenchName(depth, SampleKind::Bilinear, SamplePath::HostCallback)));
    const Time library = perPixel(runs.fastestMs(samplerBenchName(depth, SampleKind::Bilinear, SamplePath::Library)));
    const Time area = perPixel(runs.fastestMs(samplerBenchName(depth, SampleKind::Area, SamplePath::HostCallback)));
    const Time ratio = ratioOf(callback, remap);
    const double limit = sampleLimitOf(depth);
    out << "| " << depthLabel(depth) << " | " << number(remap, 2) << " | " << number(callback, 2) << " | "
        << number(ratio, 2) << " | " << limitText(limit) << " | " << verdicts.atMost(ratio, limit) << " | "
        << number(library, 2) << " | " << number(ratioOf(library, remap), 2) << " | " << number(area, 2) << " |\n";
  }
  out << "\n";
}

// Takes no Verdicts, so it cannot change the tally. The low-quality times serve only as divisors
// and show how many times longer area sampling takes for the same tile setting.
void printHighQualityTable(std::ostream& out, const RunCollector& runs, const std::vector<int>& threadCounts) {
  out << "### High quality (area sampling), ms per frame, for reference\n\n"
      << "| depth | frame | threads | Cut Tiles off | ÷ low quality | Cut Tiles + overlap | ÷ low quality |\n"
      << "|---|---|--:|--:|--:|--:|--:|\n";
  for (const PixelDepth depth : kDepths) {
    for (const FrameSize size : {kHd, kUhd}) {
      for (const int threads : threadCounts) {
        const Time plain = runs.fastestMs(frameBenchName(size, depth, TileWork::Plain, Quality::High, threads));
        const Time cut = runs.fastestMs(frameBenchName(size, depth, TileWork::CutOverlap, Quality::High, threads));
        const Time plainLow = runs.fastestMs(frameBenchName(size, depth, TileWork::Plain, Quality::Low, threads));
        const Time cutLow = runs.fastestMs(frameBenchName(size, depth, TileWork::CutOverlap, Quality::Low, threads));
        out << "| " << depthLabel(depth) << " | " << sizeName(size) << " | " << threads << " | " << number(plain, 2)
            << " | " << number(ratioOf(plain, plainLow), 2) << " | " << number(cut, 2) << " | "
            << number(ratioOf(cut, cutLow), 2) << " |\n";
      }
    }
  }
  out << "\n";
}

// The plug-in's own work per pixel against a whole 8-bit cv::remap pixel on ready maps.
double kernelLimitOf(TileWork work) {
  switch (work) {
    case TileWork::Plain:
      return 1.0;
    case TileWork::CutNoOverlap:
      return 1.4;
    case TileWork::CutOverlap:
      return 2.3;
  }
  // Reached only for a value not listed above; a limit of 0 is one that no positive ratio can
  // meet.
  return 0;
}

// Compares each kernel run with a null sampler and with a bilinear one, to separate the kernel's
// own cost from that of sampling. Only the null-sampler time is held to a target.
void printKernelTable(std::ostream& out, const RunCollector& runs, Verdicts& verdicts) {
  const double pixels = double{kHd.width} * kHd.height;
  const auto perPixel = [&](Time ms) { return ms ? Time(*ms * 1e6 / pixels) : std::nullopt; };
  // This 8-bit time is the divisor for the kernels of every depth, so the target column measures
  // them all against the same yardstick.
  const Time remapPixel = perPixel(fasterOf(runs.fastestMs(remapBenchName(kHd, PixelDepth::Eight, RemapVariant::FixedMaps, 1)),
                                            runs.fastestMs(remapBenchName(kHd, PixelDepth::Eight, RemapVariant::FloatMaps, 1))));
  out << "### Per-pixel kernel cost (1 thread, " << sizeName(kHd) << ", ns per pixel)\n\n"
      << "A whole 8-bit cv::remap pixel on ready maps costs " << number(remapPixel, 2) << " ns.\n\n"
      << "| kernel | depth | null sampler | bilinear sampler | of which sampling | null ÷ bilinear "
         "| null ÷ 8-bit remap pixel | target | |\n"
      << "|---|---|--:|--:|--:|--:|--:|---|---|\n";
  for (const TileWork work : {TileWork::Plain, TileWork::CutNoOverlap, TileWork::CutOverlap}) {
    for (const PixelDepth depth : kDepths) {
      // With 3.0 ns here and 10.0 ns for the bilinear run, the row shows 7.00 ns of sampling and a
      // share of 0.300; against a remap pixel of 4.0 ns the target ratio is 0.75.
      const Time own = perPixel(runs.fastestMs(kernelBenchName(work, depth, Sampler::Null)));
      const Time seen = perPixel(runs.fastestMs(kernelBenchName(work, depth, Sampler::Bilinear)));
      const Time ownRatio = ratioOf(own, remapPixel);
      const double limit = kernelLimitOf(work);
      out << "| " << tileWorkTitle(work) << " | " << depthLabel(depth) << " | " << number(own, 2) << " | "
          << number(seen, 2) << " | " << number(differenceOf(seen, own), 2) << " | " << number(ratioOf(own, seen), 3)
          << " | " << number(ownRatio, 2) << " | " << limitText(limit) << " | " << verdicts.atMost(ownRatio, limit)
          << " |\n";
    }
  }
  out << "\n";
}

// Speed-up is the one-thread time over the many-thread time, so larger is better and the target is
// a lower limit. From 40 ms down to 5 ms is 8.00, which meets 6.5.
void printScalingTable(std::ostream& out, const RunCollector& runs, const MachineFacts& machine,
                       const std::vector<int>& threadCounts, Verdicts& verdicts) {
  out << "### Thread scaling (" << sizeName(kHd) << ", 16-bit, Cut Tiles off, low quality)\n\n"
      << "Through MainEntry on the headless host, and, for reference, the plug-in's kernel with the bilinear "
         "sampler on row bands of our own (no host iterator, no call counting).\n\n"
      << "| threads | ms per frame | speed-up over 1 thread | target | | kernel on bands, ms | speed-up |\n"
      << "|--:|--:|--:|---|---|--:|--:|\n";
  // Both baselines are the one-thread runs of their own series, so the host's overhead is not
  // mixed into the speed-up of the bare kernel.
  const Time single = runs.fastestMs(frameBenchName(kHd, PixelDepth::Sixteen, TileWork::Plain, Quality::Low, 1));
  const Time singleBands = runs.fastestMs(kernelScalingBenchName(1));
  for (const int threads : threadCounts) {
    // One thread is the baseline itself, so its row would only say 1.00. On a machine with a
    // single hardware thread the table has no rows.
    if (threads == 1) continue;
    const Time time = runs.fastestMs(frameBenchName(kHd, PixelDepth::Sixteen, TileWork::Plain, Quality::Low, threads));
    const Time bands = runs.fastestMs(kernelScalingBenchName(threads));
    const Time speedUp = ratioOf(single, time);
    // Only the row for kScalingThreads is judged, and only where the hardware has that many
    // threads. A machine with 4 threads gets its row without a target, and the tally does not
    // grow.
    const bool targeted = threads == kScalingThreads && machine.hardwareThreads >= kScalingThreads;
    out << "| " << threads << " | " << number(time, 2) << " | " << number(speedUp, 2) << " | "
        << (targeted ? "≥ 6.5" : "") << " | " << (targeted ? verdicts.atLeast(speedUp, 6.5) : "") << " | "
        << number(bands, 2) << " | " << number(ratioOf(singleBands, bands), 2) << " |\n";
  }
  out << "\n";
}

// These targets are yes-or-no conditions and go through holds. When a render failed, rendered is
// false and the verdict is n/a, yet the check still counts towards the total.
void printChecks(std::ostream& out, const RunChecks& checks, Verdicts& verdicts) {
  const AllocationCheck& a = checks.allocations;
  out << "### Checks\n\n| check | result | target | |\n|---|---|---|---|\n"
      << "| heap allocations by the plug-in per render (most over depths, settings, qualities, both frames) | "
      << a.pluginPerRender << (a.counterArmed ? "" : " (counter not working)") << " | 0 | "
      << verdicts.holds(a.rendered, a.pluginPerRender == 0) << " |\n"
      << "| heap allocations by the headless host per render, 1920x1080 / 3840x2160 | " << a.hostPerRenderHd
      << " / " << a.hostPerRenderUhd << " | none per row or pixel (equal) | "
      << verdicts.holds(a.rendered, !a.hostGrowsWithFrame) << " |\n";
  // The index selects both the difference and its depth, so differences may not hold more entries
  // than kDepths.
  for (size_t i = 0; i < checks.differences.size(); ++i) {
    const OutputDifference& d = checks.differences[i];
    out << "| largest difference from cv::remap, " << depthLabel(kDepths[i]) << " (Cut Tiles off, "
        << sizeName(kHd) << ", premultiplied) | "
        << (d.rendered ? number(d.largest, kDepths[i] == PixelDepth::Float ? 5 : 0) + " (" +
                             number(d.largestOfFull * 100.0, 3) + " % of full)"
                       : "n/a")
        << " | ≤ " << number(d.bound, kDepths[i] == PixelDepth::Float ? 5 : 0)
        << " (OpenCV's 1/32-pixel steps) | " << verdicts.holds(d.rendered, d.largest <= d.bound) << " |\n";
  }
  out << "\n";
}

}  // namespace

// Builds the thread counts from the machine facts, prints the tables in a fixed order and ends
// with the tally. The benchmarks must have been registered with the same counts for their rows to
// be filled.
void printRatioTable(std::ostream& out, const RunCollector& runs, const MachineFacts& machine, const RunChecks& checks) {
  std::vector<int> threadCounts{1};
  // Without the test, a machine with one hardware thread would list the count 1 twice.
  if (machine.hardwareThreads > 1) threadCounts.push_back(machine.hardwareThreads);
  std::vector<int> scalingCounts = threadCounts;
  // More than kScalingThreads hardware threads means that the list already holds two entries, so
  // the insertion lands between them and keeps the counts rising. With 16 threads the list is 1,
  // 8, 16; with 8 it stays 1, 8; with 4 it stays 1, 4.
  if (machine.hardwareThreads > kScalingThreads) scalingCounts.insert(scalingCounts.begin() + 1, kScalingThreads);

  Verdicts verdicts;
  out << "\n## Tesselon against cv::remap: " << machine.hardwareThreads << " hardware threads";
  if (!machine.loadAverage.empty()) out << " (load average before the run " << machine.loadAverage << ")";
  out << "\n\nFastest of " << kRepetitions << " repetitions in random order, wall clock. Every ratio divides two "
         "times measured in this run "
      << "at the same depth and thread count; \"÷ remap\" divides by the faster of cv::remap on ready fixed-point "
         "and float maps.\n\n";
  printRemapTable(out, runs, threadCounts, verdicts);
  printFusedFrameTable(out, runs, threadCounts, verdicts);
  printKernelTable(out, runs, verdicts);
  printSamplerTable(out, runs, verdicts);
  printScalingTable(out, runs, machine, scalingCounts, verdicts);
  printChecks(out, checks, verdicts);
  printHighQualityTable(out, runs, threadCounts);
  out << "Targets met: " << verdicts.met() << " of " << verdicts.total() << "\n";
}

}  // namespace tesselon::bench
