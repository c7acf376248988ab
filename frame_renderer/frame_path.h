#pragma once
// Which way a whole frame is rendered: pixel by pixel through the kernels and the sampler, as a
// host's iterator and sampler do it (the reference), or by the fused rows with the lanes of one
// instruction set. The best path the processor has is chosen once, where a renderer is made;
// TESSELON_FRAME_PATH=scalar|sse2|avx2|avx512 in the environment asks for one instead, so that
// every path can be tried on a machine that has it.
#include <optional>
#include <string_view>

namespace tesselon::frame_renderer {

enum class FramePath { Scalar, Sse2, Avx2, Avx512 };

std::string_view framePathName(FramePath path);
std::optional<FramePath> framePathNamed(std::string_view name);

// Whether this processor (and this build) can run the path.
bool framePathSupported(FramePath path);

// The fastest supported path.
FramePath bestFramePath();

// The path asked for in TESSELON_FRAME_PATH where it is supported, else the best. Reads the
// environment, so it is called where a renderer is made, never per frame.
FramePath framePathFromEnvironment();

}  // namespace tesselon::frame_renderer
