#pragma once
#include "host_interface/ae_effect.h"

namespace tesselon {

// Runs the handler of a command; commands the effect does not answer give 0 and touch
// nothing. May throw (the missing-suite error, std::bad_alloc); the entry point guards it.
PF_Err dispatchCommand(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                       PF_LayerDef* output, void* extra);

}  // namespace tesselon
