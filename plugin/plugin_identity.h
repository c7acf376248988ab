#pragma once
// What the plug-in says about itself. Global setup reports these values and the
// property resource carries the same ones; both read them from here so they cannot drift.
#include <cstdint>

namespace tesselon::identity {

inline constexpr char kEffectName[] = "KZ Tesselon";
inline constexpr char kMatchName[] = "KZ Tesselon";
inline constexpr char kCategory[] = "$$$/AE/Effect/Category/Distort=Distort";
inline constexpr char kEntryPointName[] = "MainEntry";

inline constexpr int kMajorVersion = 2;
inline constexpr int kMinorVersion = 2;
inline constexpr int kBugVersion = 0;
inline constexpr int kStage = 3;  // PF_Stage_RELEASE (3)
inline constexpr int kBuild = 0;

// The host's version packing: build 0-8, stage 9-10, bug-fix 11-14, subversion 15-18, version 19-21.
inline constexpr uint32_t packVersion(uint32_t vers, uint32_t subvers, uint32_t bugfix, uint32_t stage,
                                      uint32_t build) {
  return ((vers & 7u) << 19) | ((subvers & 15u) << 15) | ((bugfix & 15u) << 11) | ((stage & 3u) << 9) |
         (build & 511u);
}

inline constexpr uint32_t kVersion = packVersion(kMajorVersion, kMinorVersion, kBugVersion, kStage, kBuild);
static_assert(kVersion == 0x00110600u);

// PF_OutFlag_DEEP_COLOR_AWARE (0x02000000) | PF_OutFlag_USE_OUTPUT_EXTENT (0x40)
inline constexpr int32_t kOutFlags = 0x02000040;
// PF_OutFlag2_SUPPORTS_THREADED_RENDERING (0x08000000) | PF_OutFlag2_FLOAT_COLOR_AWARE (0x1000)
// | PF_OutFlag2_SUPPORTS_SMART_RENDER (0x400)
inline constexpr int32_t kOutFlags2 = 0x08001400;

// The PiPL's effect interface version (13.0) and property list version (2.0).
inline constexpr uint16_t kSpecVersionMajor = 13;
inline constexpr uint16_t kSpecVersionMinor = 0;
inline constexpr uint16_t kPiplVersionMajor = 2;
inline constexpr uint16_t kPiplVersionMinor = 0;

}  // namespace tesselon::identity
