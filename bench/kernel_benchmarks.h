#pragma once
// Per-pixel cost of each tile kernel on one thread: with a sampler that does nothing (the
// plug-in's own cost) and with the host emulation's bilinear area sampler (what a user sees).
namespace tesselon::bench {

void registerKernelBenchmarks();

}  // namespace tesselon::bench
