#pragma once
// The shape of the effect's exported entry point. `extra` depends on the command:
// PF_PreRenderExtra* for PF_Cmd_SMART_PRE_RENDER (23), PF_SmartRenderExtra* for
// PF_Cmd_SMART_RENDER (24), PF_UserChangedParamExtra* for PF_Cmd_USER_CHANGED_PARAM (13).
#include "host_interface/pf_in_out_data.h"
#include "host_interface/pf_params.h"
#include "host_interface/pf_world.h"

extern "C" {

typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                    PF_LayerDef* output, void* extra);

}  // extern "C"
