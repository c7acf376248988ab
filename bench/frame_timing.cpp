// tesselon-frame-timing: the frame renderer's time per frame on the built-in test pattern's
// size, for the page's speed script to set beside the WebAssembly module's in Chromium (which
// renders the same frames). Prints one line of milliseconds per frame, one figure per frame.
// Usage: tesselon-frame-timing WIDTH HEIGHT THREADS DRAFT CUT FRAMES
// TESSELON_FRAME_PATH chooses the frame path as for every frame renderer (scalar: per pixel).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frame_renderer/frame_renderer.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT THREADS DRAFT CUT FRAMES\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), threads = std::atoi(argv[3]);
  const bool draft = std::atoi(argv[4]) != 0, cut = std::atoi(argv[5]) != 0;
  const int frames = std::atoi(argv[6]);
  tesselon::FrameRenderer renderer(unsigned(width), unsigned(height), threads);
  // An opaque frame with every channel varying, and the page's speed settings.
  std::vector<uint32_t> input(std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  std::vector<uint32_t> output(input.size());
  tesselon::FrameValues values;
  values.params = {120.0, 120.0, 10.0, 30.0, cut};
  values.highQuality = !draft;
  renderer.render(values, input.data(), output.data());  // the first touch of the pages
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    renderer.render(values, input.data(), output.data());
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%s%.3f", i == 0 ? "" : " ", elapsed.count());
  }
  std::printf("\n");
  return 0;
}
