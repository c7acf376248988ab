/*
 * Reports the plug-in's identity to the host: the version is overwritten, while the flag bits are
 * merged in.
 */
#include "plugin/global_setup.h"

#include "plugin/plugin_identity.h"

namespace tesselon {

PF_Err globalSetup(PF_OutData* out_data) {
  out_data->my_version = identity::kVersion;
  out_data->out_flags |= identity::kOutFlags;
  out_data->out_flags2 |= identity::kOutFlags2;
  return PF_Err_NONE;
}

}  // namespace tesselon
