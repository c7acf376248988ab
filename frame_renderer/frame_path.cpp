/*
 * Maps frame paths to names and back, and picks the path a renderer starts with. The name in the
 * environment passes through framePathNamed and then framePathSupported; if it is unset, unknown
 * or unsupported, the choice falls silently to bestFramePath. That one ends at Scalar, which needs
 * no processor feature, so there is always a path to return.
 */
#include "frame_renderer/frame_path.h"

#include <cstdlib>

namespace tesselon::frame_renderer {

std::string_view framePathName(FramePath path) {
  switch (path) {
    case FramePath::Scalar: return "scalar";
    case FramePath::Sse2: return "sse2";
    case FramePath::Avx2: return "avx2";
    case FramePath::Avx512: break;
  }
  return "avx512";
}

// Exact, case-sensitive match against framePathName's own strings: "avx2" is found, "AVX2" gives
// nullopt.
std::optional<FramePath> framePathNamed(std::string_view name) {
  for (FramePath path : {FramePath::Scalar, FramePath::Sse2, FramePath::Avx2, FramePath::Avx512}) {
    if (name == framePathName(path)) return path;
  }
  return std::nullopt;
}

bool framePathSupported(FramePath path) {
  switch (path) {
    case FramePath::Scalar: return true;
#if defined(TESSELON_FUSED_LANES)
    case FramePath::Sse2: return true;  // part of every x86-64 processor
    case FramePath::Avx2: return __builtin_cpu_supports("avx2");
    // Both are needed, because the AVX-512 rows are compiled for the two sets together.
    case FramePath::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    default: return false;
#endif
  }
  return false;
}

FramePath bestFramePath() {
  // Widest lanes first, since the first supported path wins.
  for (FramePath path : {FramePath::Avx512, FramePath::Avx2, FramePath::Sse2}) {
    if (framePathSupported(path)) return path;
  }
  return FramePath::Scalar;
}

FramePath framePathFromEnvironment() {
  const char* asked = std::getenv("TESSELON_FRAME_PATH");
  if (asked != nullptr) {
    const std::optional<FramePath> path = framePathNamed(asked);
    if (path && framePathSupported(*path)) return *path;
  }
  return bestFramePath();
}

}  // namespace tesselon::frame_renderer
