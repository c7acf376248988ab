#pragma once
#include "host_interface/ae_effect.h"

namespace tesselon {

// PF_Cmd_GLOBAL_SETUP (1): the version and the capability flags, added to the host's bits.
PF_Err globalSetup(PF_OutData* out_data);

}  // namespace tesselon
