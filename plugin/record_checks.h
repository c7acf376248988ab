#pragma once
// Whether the host handed over every record a command reads. A conforming host always
// does; a missing one is answered with PF_Err_BAD_CALLBACK_PARAM (516) instead of a crash.
#include "host_interface/ae_effect.h"

namespace tesselon {

bool hasRecordsFor(PF_Cmd cmd, const PF_InData* in_data, const PF_OutData* out_data, PF_ParamDef* const* params,
                   const void* extra);

}  // namespace tesselon
