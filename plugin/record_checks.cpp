#include "plugin/record_checks.h"

namespace tesselon {
namespace {

bool hasUtilities(const PF_InData* in_data) { return in_data != nullptr && in_data->utils != nullptr; }

}  // namespace

bool hasRecordsFor(PF_Cmd cmd, const PF_InData* in_data, const PF_OutData* out_data, PF_ParamDef* const* params,
                   const void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
    case PF_Cmd_PARAMS_SETUP:
      return hasUtilities(in_data) && out_data != nullptr;
    case PF_Cmd_GLOBAL_SETUP:
      return out_data != nullptr;
    case PF_Cmd_RENDER:
      // The output world is not checked here: a missing one shows up as an unknown pixel format.
      return hasUtilities(in_data) && params != nullptr && params[0] != nullptr;
    case PF_Cmd_SMART_PRE_RENDER: {
      const auto* pre = static_cast<const PF_PreRenderExtra*>(extra);
      return in_data != nullptr && pre != nullptr && pre->input != nullptr && pre->output != nullptr &&
             pre->cb != nullptr;
    }
    case PF_Cmd_SMART_RENDER: {
      const auto* smart = static_cast<const PF_SmartRenderExtra*>(extra);
      return hasUtilities(in_data) && smart != nullptr && smart->input != nullptr && smart->cb != nullptr;
    }
    default:
      return true;  // commands that are not answered read nothing
  }
}

}  // namespace tesselon
