// A stand-in plug-in that sets up like a well-behaved effect with no parameters of its own,
// then refuses to render: smart pre-render and the render command answer PF_Err_OUT_OF_MEMORY.
#include "host/ae/ae_effect.h"

extern "C" __attribute__((visibility("default"))) PF_Err MainEntry(PF_Cmd cmd, PF_InData*, PF_OutData* out_data,
                                                                   PF_ParamDef**, PF_LayerDef*, void*) {
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      out_data->out_flags = PF_OutFlag_DEEP_COLOR_AWARE;
      out_data->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      out_data->num_params = 1;
      return PF_Err_NONE;
    case PF_Cmd_SMART_PRE_RENDER:
    case PF_Cmd_RENDER:
      return PF_Err_OUT_OF_MEMORY;
    default:
      return PF_Err_NONE;
  }
}
