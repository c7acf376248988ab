#pragma once
// The state of one rendering command (PF_Cmd_RENDER (11), PF_Cmd_SMART_PRE_RENDER (23),
// PF_Cmd_SMART_RENDER (24)): the host's records, the two worlds, the suites acquired so far
// and the output's pixel format. It lives in the storage of the entry point's call and
// releases its suites when the command ends, also when an exception ends it.
#include "host_interface/ae_effect.h"
#include "plugin/pixel_format.h"
#include "plugin/suite_cache.h"

namespace tesselon {

class RenderContext {
 public:
  // Raises the missing-suite error when the host gives no basic suite.
  RenderContext(PF_InData* inData, PF_OutData* outData, PF_ParamDef** params, PF_EffectWorld* outputWorld);

  // The output world's format, asked of the host's world suite once per command.
  PixelFormat queryPixelFormat();
  // Runs the render body of the output world's depth; 516 for an unknown format.
  PF_Err renderByDepth();
  PF_Err renderDepth8();
  PF_Err renderDepth16();
  PF_Err renderDepthFloat();

  PF_Err handleSmartPreRender(PF_PreRenderExtra* extra);
  PF_Err handleSmartRender(PF_SmartRenderExtra* extra);

  // Declared first, so it is built before any other field: a missing basic suite fails the
  // construction with nothing else set up.
  SuiteCache suites;
  PF_InData* inData;
  PF_OutData* outData;
  PF_ParamDef** params;
  PF_EffectWorld* outputWorld;
  PF_EffectWorld* inputWorld = nullptr;
  PF_SmartRenderExtra* smartExtra = nullptr;  // set only in a smart render, after the checkouts
  PixelFormat pixelFormat = PixelFormat::Badf;
  bool highQuality;
};

}  // namespace tesselon
