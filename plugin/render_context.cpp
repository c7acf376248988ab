#include "plugin/render_context.h"

namespace tesselon {

RenderContext::RenderContext(PF_InData* inData, PF_OutData* outData, PF_ParamDef** params,
                             PF_EffectWorld* outputWorld)
    : suites(inData->pica_basicP),
      inData(inData),
      outData(outData),
      params(params),
      outputWorld(outputWorld),
      highQuality(inData->quality == PF_Quality_HI) {}

PixelFormat RenderContext::queryPixelFormat() {
  if (pixelFormat != PixelFormat::Badf) return pixelFormat;
  if (outputWorld == nullptr) return PixelFormat::Badf;

  // Acquired and released here rather than kept in `suites`: it is needed once per command.
  SPBasicSuite* basic = inData->pica_basicP;
  const void* suite = nullptr;
  const SPErr err = basic->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
  if (err == kSPNoError && suite != nullptr) {
    // The query's own result is not examined: whatever it leaves in the code decides.
    PF_PixelFormat code = static_cast<PF_PixelFormat>(pixelFormat);
    static_cast<const PF_WorldSuite2*>(suite)->PF_GetPixelFormat(outputWorld, &code);
    pixelFormat = static_cast<PixelFormat>(code);
  } else {
    // Without the world suite only the deep flag tells the depths apart; it cannot tell float.
    pixelFormat = (outputWorld->world_flags & PF_WorldFlag_DEEP) != 0 ? PixelFormat::Ae16 : PixelFormat::Argb;
  }
  // A table handed back with an error is released too: the host did give it out.
  if (suite != nullptr) basic->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
  return pixelFormat;
}

PF_Err RenderContext::renderByDepth() {
  switch (queryPixelFormat()) {
    case PixelFormat::Ae32:
      return renderDepthFloat();
    case PixelFormat::Ae16:
      return renderDepth16();
    case PixelFormat::Argb:
      return renderDepth8();
    default:
      return PF_Err_BAD_CALLBACK_PARAM;
  }
}

}  // namespace tesselon
