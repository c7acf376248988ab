#pragma once
// Runs the body of a host callback as host code and keeps every exception inside it: a host
// callback is called from the plug-in through a C function pointer, where nothing may unwind.
#include <new>

#include "headless_host/host_code_marker.h"
#include "host/ae/ae_effect.h"

namespace tesselon::headless {

template <typename Body>
PF_Err guardedCallback(Body&& body) noexcept {
  HostCodeScope hostCode;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}

}  // namespace tesselon::headless
