#include "plugin/command_dispatch.h"

#include "plugin/about.h"
#include "plugin/param_indices.h"
#include "plugin/params_setup.h"
#include "plugin/plugin_identity.h"
#include "plugin/render_context.h"

namespace tesselon {
namespace {

bool hasUtilities(const PF_InData* in_data) { return in_data != nullptr && in_data->utils != nullptr; }

// Whether the host handed over every record a command reads. A conforming host always does; a
// missing one is answered with PF_Err_BAD_CALLBACK_PARAM (516) instead of a crash.
bool hasRecordsFor(PF_Cmd cmd, const PF_InData* in_data, const PF_OutData* out_data, PF_ParamDef* const* params,
                   const void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
    case PF_Cmd_PARAMS_SETUP:
      return hasUtilities(in_data) && out_data != nullptr;
    case PF_Cmd_GLOBAL_SETUP:
      return out_data != nullptr;
    case PF_Cmd_RENDER:
      // The output world is not checked here: a missing one shows up as an unknown pixel format.
      return hasUtilities(in_data) && params != nullptr && params[0] != nullptr;
    case PF_Cmd_SMART_PRE_RENDER: {
      const auto* pre = static_cast<const PF_PreRenderExtra*>(extra);
      return in_data != nullptr && pre != nullptr && pre->input != nullptr && pre->output != nullptr &&
             pre->cb != nullptr;
    }
    case PF_Cmd_SMART_RENDER: {
      const auto* smart = static_cast<const PF_SmartRenderExtra*>(extra);
      return hasUtilities(in_data) && smart != nullptr && smart->input != nullptr && smart->cb != nullptr;
    }
    default:
      return true;  // commands that are not answered read nothing
  }
}

// PF_Cmd_GLOBAL_SETUP (1): the version and the capability flags, added to the host's bits.
PF_Err globalSetup(PF_OutData* out_data) {
  out_data->my_version = identity::kVersion;
  out_data->out_flags |= identity::kOutFlags;
  out_data->out_flags2 |= identity::kOutFlags2;
  return PF_Err_NONE;
}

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
