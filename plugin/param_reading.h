#pragma once
// Reading a parameter's value at a given time through the host's checkout callbacks.
#include "host_interface/ae_effect.h"

namespace tesselon {

// A slider's or the angle's 16.16 value as a double (exactly v / 65536).
double readParamValue(PF_InData* in_data, PF_ParamIndex index, A_long time, A_long time_step,
                      A_u_long time_scale);

// The checkbox: on when its value is not 0.
bool readParamFlag(PF_InData* in_data, PF_ParamIndex index, A_long time, A_long time_step, A_u_long time_scale);

}  // namespace tesselon
