// The renderer's whole command line as typed, after CLI11 has split it into option texts:
// every option and parameter text arbitrary. A job that is accepted must be usable: its
// frames walked at both ends, its file names expanded, its parameter tracks evaluated.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/effect_parameters.h"
#include "renderer/command/render_job.h"
#include "renderer/command/render_scale.h"

namespace {

using namespace tesselon;

ParameterKind kindOf(EffectParameterKind kind) {
  switch (kind) {
    case EffectParameterKind::Slider: return ParameterKind::FixedSlider;
    case EffectParameterKind::Angle: return ParameterKind::Angle;
    case EffectParameterKind::Checkbox: return ParameterKind::Checkbox;
  }
  return ParameterKind::Other;
}

// Parameters as the plug-in declares them, from the effect's table, numbered from 1.
const std::vector<DeclaredParameter>& declaredParameters() {
  static const std::vector<DeclaredParameter> parameters = [] {
    std::vector<DeclaredParameter> out;
    for (const EffectParameter& p : kEffectParameters) {
      out.push_back({static_cast<PF_ParamIndex>(p.id) + 1, kindOf(p.kind), p.name, p.key, p.validMin, p.validMax,
                     p.sliderMin, p.sliderMax, p.defaultValue});
    }
    return out;
  }();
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
