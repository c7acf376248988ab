#pragma once
// The cost of one bilinear sample through the headless host's sampler callback, as the plug-in's
// kernel calls it: through the engine's sampler pointer, with this host's effect reference (so
// the call is counted and the sampler fault is looked at), inside a count batch as in an
// iteration, at the positions of the plain tile mapping of the shared 1920 x 1080 noise frame.
// Beside it the same samples straight from the pixel services library, and both again over the
// area that a high-quality render asks.
namespace tesselon::bench {

void registerSamplerBenchmarks();

}  // namespace tesselon::bench
