#pragma once
#include "host_interface/ae_effect.h"

namespace tesselon {

// PF_Cmd_PARAMS_SETUP (4): declares the five parameters in order; stops at the first
// refusal and returns it, leaving num_params as the host set it.
PF_Err setupParams(PF_InData* in_data, PF_OutData* out_data);

}  // namespace tesselon
