#pragma once
// Names of the host's commands and error numbers, for messages about a plug-in that failed.
#include <string>

#include "host_interface/ae_effect.h"

namespace tesselon {

// "PF_Cmd_SMART_RENDER (24)"; a number without a name reads "command 99".
std::string describeCommand(PF_Cmd cmd);
// "PF_Err_OUT_OF_MEMORY (4)"; a number without a name reads "error 1234".
std::string describeError(PF_Err err);

}  // namespace tesselon
