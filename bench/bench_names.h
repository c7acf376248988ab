#pragma once
// Names of the registered benchmarks, built in one place so that the ratio table finds the
// runs that it divides.
#include <string>

#include "bench/bench_frames.h"
#include "frame_renderer/frame_path.h"

namespace tesselon::bench {

enum class Quality { Low, High };
inline const char* qualityName(Quality quality) { return quality == Quality::Low ? "low" : "high"; }

enum class Sampler { Null, Bilinear };
inline const char* samplerName(Sampler sampler) { return sampler == Sampler::Null ? "null" : "bilinear"; }

// cv::remap on maps that are ready (OpenCV's fixed-point form, or the float maps it converts
// per call), and on maps built from the tile mapping first, as an OpenCV user would run it.
enum class RemapVariant { FixedMaps, FloatMaps, BuildingMaps };
inline const char* remapVariantName(RemapVariant variant) {
  switch (variant) {
    case RemapVariant::FixedMaps:
      return "fixed-maps";
    case RemapVariant::FloatMaps:
      return "float-maps";
    case RemapVariant::BuildingMaps:
      return "building-maps";
  }
  return "?";
}

// A sample through the headless host's callback (counted, fault checked), or straight from the
// pixel services library.
enum class SamplePath { HostCallback, Library };
inline const char* samplePathName(SamplePath path) { return path == SamplePath::HostCallback ? "host-callback" : "library"; }

// Bilinear, or over an area with the radii of a high-quality render.
enum class SampleKind { Bilinear, Area };
inline const char* sampleKindName(SampleKind kind) { return kind == SampleKind::Bilinear ? "bilinear" : "area"; }

inline std::string samplerBenchName(headless::PixelDepth depth, SampleKind kind, SamplePath path) {
  return std::string("sample/") + sampleKindName(kind) + "/" + depthLabel(depth) + "/" + samplePathName(path);
}

inline std::string kernelBenchName(TileWork work, headless::PixelDepth depth, Sampler sampler) {
  return std::string("kernel/") + tileWorkName(work) + "/" + depthLabel(depth) + "/" + samplerName(sampler);
}

inline std::string kernelScalingBenchName(int threads) {
  return "kernel-bands/plain/16/bilinear/threads:" + std::to_string(threads);
}

inline std::string frameBenchName(FrameSize size, headless::PixelDepth depth, TileWork work, Quality quality,
                                  int threads) {
  return "frame/" + sizeName(size) + "/" + depthLabel(depth) + "/" + tileWorkName(work) + "/" +
         qualityName(quality) + "/threads:" + std::to_string(threads);
}

inline std::string remapBenchName(FrameSize size, headless::PixelDepth depth, RemapVariant variant, int threads) {
  return "remap/" + sizeName(size) + "/" + depthLabel(depth) + "/" + remapVariantName(variant) +
         "/threads:" + std::to_string(threads);
}

// A whole RGBA frame through the frame renderer on one of its paths.
inline std::string fusedFrameBenchName(FrameSize size, TileWork work, Quality quality, frame_renderer::FramePath path,
                                       int threads) {
  return "frame-renderer/" + sizeName(size) + "/" + tileWorkName(work) + "/" + qualityName(quality) + "/" +
         std::string(frame_renderer::framePathName(path)) + "/threads:" + std::to_string(threads);
}

inline std::string copyBenchName(FrameSize size, headless::PixelDepth depth) {
  return "copy/" + sizeName(size) + "/" + depthLabel(depth);
}

}  // namespace tesselon::bench
