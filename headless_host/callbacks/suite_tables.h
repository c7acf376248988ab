#pragma once
// The function tables of the suites that the headless host registers:
// "PF Sampling8 Suite" 1, "PF Sampling16 Suite" 1, "PF SamplingFloat Suite" 1,
// "PF World Suite" 2, "PF iterateFloat Suite" 1, "PF Iterate8 Suite" 1, "PF iterate16 Suite" 1.
// Slots that the headless host does not implement return PF_Err_INVALID_CALLBACK (515).
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

const PF_Sampling8Suite1& sampling8Suite();
const PF_Sampling16Suite1& sampling16Suite();
const PF_SamplingFloatSuite1& samplingFloatSuite();
const PF_WorldSuite2& worldSuite2();
const PF_IterateFloatSuite1& iterateFloatSuite();
const PF_Iterate8Suite1& iterate8Suite();
const PF_Iterate16Suite1& iterate16Suite();

// The basic suite: AcquireSuite, ReleaseSuite, IsEqual, Allocate/Free/ReallocateBlock.
// AcquireSuite and ReleaseSuite take no effect reference; they serve the thread's current host
// (see CurrentHostScope in host_context.h) and fail with kSPBadParameterError without one.
const SPBasicSuite& basicSuite();

// The utility callbacks (PF_InData::utils) with the ansi table filled in.
PF_UtilCallbacks makeUtilCallbacks();
// The interaction callbacks (PF_InData::inter).
PF_InteractCallbacks makeInteractCallbacks();
PF_PreRenderCallbacks makePreRenderCallbacks();
PF_SmartRenderCallbacks makeSmartRenderCallbacks();

}  // namespace tesselon::headless
