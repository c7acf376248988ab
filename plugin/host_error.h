#pragma once
// The one failure the plug-in raises itself: a host suite it needs is missing. It is
// thrown as the bare host error number, so the entry point hands it back unchanged.
#include "host_interface/ae_effect.h"

namespace tesselon {

inline constexpr PF_Err kMissingSuiteError = PF_Err_BAD_CALLBACK_PARAM;

[[noreturn]] inline void raiseMissingSuite() { throw PF_Err{kMissingSuiteError}; }

}  // namespace tesselon
