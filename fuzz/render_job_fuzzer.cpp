// The renderer's whole command line as typed, after CLI11 has split it into option texts:
// every option and parameter text arbitrary. A job that is accepted must be usable: its
// frames walked at both ends, its file names expanded, its parameter tracks evaluated.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/command/render_job.h"
#include "renderer/command/render_scale.h"

namespace {

using namespace tesselon;

// Parameters as the plug-in declares them: three fixed sliders, an angle and a checkbox.
const std::vector<DeclaredParameter>& declaredParameters() {
  static const std::vector<DeclaredParameter> parameters = {
      {1, ParameterKind::FixedSlider, "Horizontal Scale", "horizontal-scale", -2000, 2000, -100, 100, 100},
      {2, ParameterKind::FixedSlider, "Vertical Scale", "vertical-scale", -2000, 2000, -100, 100, 100},
      {3, ParameterKind::FixedSlider, "Tile Size", "tile-size", 1, 200, 4, 50, 10},
      {4, ParameterKind::Angle, "Rotation", "rotation", -1e9, 1e9, -1e9, 1e9, 0},
      {5, ParameterKind::Checkbox, "Cut Tiles", "cut-tiles", 0, 1, 0, 1, 1},
  };
  return parameters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  CommandLine line;
  std::string* texts[] = {&line.input,   &line.output, &line.renderScale, &line.pixelAspect,
                          &line.quality, &line.depth,  &line.frames,      &line.region,
                          &line.threads, &line.maxPixels};
  for (std::string* text : texts) *text = data.ConsumeRandomLengthString(64);
  line.legacyRender = data.ConsumeBool();
  line.progress = data.ConsumeBool();
  for (const DeclaredParameter& parameter : declaredParameters()) {
    if (data.ConsumeBool()) line.parameters.push_back({&parameter, data.ConsumeRandomLengthString(64)});
  }
  for (std::string* text : {&line.colorSpace, &line.compression, &line.compressionQuality}) {
    *text = data.ConsumeRandomLengthString(32);
  }
  line.force = data.ConsumeBool();
  line.noClobber = data.ConsumeBool();

  auto job = makeRenderJob(line);
  if (!job) return 0;
  const RenderJob& j = job.value();
  const int64_t last = j.frames.frameAt(j.frames.count() - 1);
  (void)j.output.expand(last);
  if (j.input) (void)j.input->expand(j.frames.first());
  for (const ParameterTrack& t : j.tracks) (void)t.track.valueAt(double(last));
  (void)scaledSize(data.ConsumeIntegral<int32_t>(), j.renderScale);
  (void)scaledSize(data.ConsumeIntegral<int32_t>(), j.pixelAspect);
  return 0;
}
