#pragma once
// Turns an exception leaving a command into the command's host error number, so that
// no exception ever crosses into the host. By the time a handler here runs, the stack
// of the command (its RenderContext and every SuiteCache) has been unwound, so the
// suites it acquired are already released.
#include <new>

#include "host_interface/ae_effect.h"

namespace tesselon {

template <class Command>
PF_Err runGuarded(Command&& command) noexcept {
  try {
    return command();
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (PF_Err err) {
    return err;
  } catch (...) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
}

}  // namespace tesselon
