#pragma once
// Per-pixel cost of each tile kernel on one thread: with a sampler that does nothing (the
// plug-in's own cost) and with the headless host's bilinear area sampler (what a user sees).
namespace tesselon::bench {

void registerKernelBenchmarks();
// The plain 16-bit kernel with the bilinear sampler over row bands on several threads, without
// the host's iterator and call counting: how far the plug-in's own work scales.
void registerKernelScalingBenchmark(int threads);

}  // namespace tesselon::bench
