// Stand-in plug-ins that misbehave in one way each, built from this file with one of:
// - (nothing): sets up like a well-behaved effect with no parameters of its own, then refuses
//   to render: smart pre-render and the render command answer PF_Err_OUT_OF_MEMORY;
// - TESSELON_STAND_IN_NO_CAPABILITIES: declares no capability flags at global setup;
// - TESSELON_STAND_IN_REFUSES_PARAMS: answers parameter setup with PF_Err_INTERNAL_STRUCT_DAMAGED.
#include "host_interface/ae_effect.h"

extern "C" __attribute__((visibility("default"))) PF_Err MainEntry(PF_Cmd cmd, PF_InData*, PF_OutData* out_data,
                                                                   PF_ParamDef**, PF_LayerDef*, void*) {
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
#ifndef TESSELON_STAND_IN_NO_CAPABILITIES
      out_data->out_flags = PF_OutFlag_DEEP_COLOR_AWARE;
      out_data->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
#endif
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
#ifdef TESSELON_STAND_IN_REFUSES_PARAMS
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
#else
      out_data->num_params = 1;
      return PF_Err_NONE;
#endif
    case PF_Cmd_SMART_PRE_RENDER:
    case PF_Cmd_RENDER:
      return PF_Err_OUT_OF_MEMORY;
    default:
      return PF_Err_NONE;
  }
}
