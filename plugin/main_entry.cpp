/*
 * Forwards each host command to the dispatcher inside the exception guard, so even a thrown error
 * reaches the host as a return value.
 */
#include "plugin/main_entry.h"

#include "plugin/command_dispatch.h"
#include "plugin/exception_guard.h"

extern "C" TESSELON_EXPORT PF_Err MainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                            PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  return tesselon::runGuarded(
      [&] { return tesselon::dispatchCommand(cmd, in_data, out_data, params, output, extra); });
}
