#pragma once
// The two render settings beside the effect's parameters, described once: Draft (the quality a
// frame is sampled at) and Pixel Aspect (the layer's pixel width over height). They are not
// parameters of the plug-in: After Effects hands them to a render with the layer, and
// tesselon-render takes them as --quality and --pixel-aspect. Front ends that show them as
// controls of their own (the frei0r filter, whose hosts cannot tell it otherwise, and the page)
// take their names, ranges, defaults and help from here. Constant data only.
#include <array>
#include <cstddef>

namespace tesselon {

enum class RenderSettingId : int { Draft, PixelAspect };

enum class RenderSettingKind {
  Checkbox,  // on or off; defaultValue 1 is on
  Ratio,     // a positive width / height, N/D
};

struct RenderSetting {
  RenderSettingId id;
  const char* key;    // "pixel-aspect": the page's address and its controls
  const char* name;   // "Pixel Aspect": what the editors and the page show
  const char* brief;  // a few words a control's label adds ("N/D"), or ""
  RenderSettingKind kind;
  // Ratio only: [validMin, validMax] is what a control with a number of its own takes (frei0r
  // holds its number there; a ratio typed as N/D is exact and takes any positive one),
  // [sliderMin, sliderMax] what a slider covers.
  double validMin, validMax;
  double sliderMin, sliderMax;
  double defaultValue;
  int precision;            // decimal places a control shows
  const char* suggestions;  // ratios a control offers to pick, separated by spaces, or ""
  const char* help;         // one line in the users' words
};

inline constexpr std::array<RenderSetting, 2> kRenderSettings = {{
    {RenderSettingId::Draft, "draft", "Draft", "bilinear sampling", RenderSettingKind::Checkbox, 0, 1, 0, 1, 0, 0,
     "", "Sample the picture bilinearly, which is faster, instead of averaging the area each output pixel covers"},
    {RenderSettingId::PixelAspect, "pixel-aspect", "Pixel Aspect", "N/D", RenderSettingKind::Ratio, 1.0 / 16.0, 16.0,
     0.5, 2.0, 1.0, 4, "1/1 2/1 16/15 10/11 4/3 3/4",
     "Width of the project's pixels over their height, so that the tiles stay square on screen: 1 for square "
     "pixels, 1.0667 for 16:15, 0.9091 for 10:11"},
}};

constexpr const RenderSetting& renderSetting(RenderSettingId id) { return kRenderSettings[static_cast<int>(id)]; }

// Each entry sits at its id's position, so that renderSetting finds it.
constexpr bool renderSettingsInIdOrder() {
  for (std::size_t i = 0; i < kRenderSettings.size(); ++i) {
    if (static_cast<std::size_t>(kRenderSettings[i].id) != i) return false;
  }
  return true;
}
static_assert(renderSettingsInIdOrder());

}  // namespace tesselon
