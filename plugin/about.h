#pragma once
#include "host_interface/ae_effect.h"

namespace tesselon {

// PF_Cmd_ABOUT (0): composes the About text into return_msg with the host's sprintf.
PF_Err showAbout(PF_InData* in_data, PF_OutData* out_data);

}  // namespace tesselon
