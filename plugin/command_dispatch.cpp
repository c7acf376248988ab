#include "plugin/command_dispatch.h"

#include "plugin/about.h"
#include "plugin/global_setup.h"
#include "plugin/param_indices.h"
#include "plugin/params_setup.h"
#include "plugin/record_checks.h"
#include "plugin/render_context.h"

namespace tesselon {
namespace {

// PF_Cmd_RENDER (11): the input layer is parameter 0, the output world the command's argument.
PF_Err renderCommand(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output) {
  RenderContext ctx(in_data, out_data, params, output);
  ctx.inputWorld = &params[kInputLayerParam]->u.ld;
  return ctx.renderByDepth();
}

PF_Err smartPreRenderCommand(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], void* extra) {
  RenderContext ctx(in_data, out_data, params, nullptr);
  return ctx.handleSmartPreRender(static_cast<PF_PreRenderExtra*>(extra));
}

PF_Err smartRenderCommand(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], void* extra) {
  RenderContext ctx(in_data, out_data, params, nullptr);
  return ctx.handleSmartRender(static_cast<PF_SmartRenderExtra*>(extra));
}

}  // namespace

PF_Err dispatchCommand(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                       PF_LayerDef* output, void* extra) {
  if (!hasRecordsFor(cmd, in_data, out_data, params, extra)) return PF_Err_BAD_CALLBACK_PARAM;
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return showAbout(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
      return globalSetup(out_data);
    case PF_Cmd_PARAMS_SETUP:
      return setupParams(in_data, out_data);
    case PF_Cmd_RENDER:
      return renderCommand(in_data, out_data, params, output);
    case PF_Cmd_SMART_PRE_RENDER:
      return smartPreRenderCommand(in_data, out_data, params, extra);
    case PF_Cmd_SMART_RENDER:
      return smartRenderCommand(in_data, out_data, params, extra);
    default:
      return PF_Err_NONE;
  }
}

}  // namespace tesselon
