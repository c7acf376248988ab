#pragma once
// Runs the body of a host callback as host code and keeps every exception inside it: a host
// callback is called from the plug-in through a C function pointer, where nothing may unwind.
#include <cstdint>
#include <new>

#include "headless_host/state/host_code_marker.h"
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

// The two error numbers default to the effect interface's; the basic suite passes its own.
template <typename Body>
int32_t guardedCallback(Body&& body, int32_t outOfMemory = PF_Err_OUT_OF_MEMORY,
                        int32_t otherFailure = PF_Err_INTERNAL_STRUCT_DAMAGED) noexcept {
  HostCodeScope hostCode;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return outOfMemory;
  } catch (...) {
    return otherFailure;
  }
}

}  // namespace tesselon::headless
