// A loadable library with the plug-in's entry point, for the loader tests: it answers every
// command with 1000 + the command number and touches nothing.
#include "host_interface/ae_effect.h"

extern "C" __attribute__((visibility("default"))) PF_Err MainEntry(PF_Cmd cmd, PF_InData*, PF_OutData*,
                                                                   PF_ParamDef*[], PF_LayerDef*, void*) {
  return 1000 + cmd;
}
