/*
 * Turns command and error numbers into text for failure messages by looking them up in two fixed
 * tables. Both public functions hand their own table and fallback word to one template, which
 * scans the table and puts the number beside the name it finds.
 */
#include "renderer/command/host_error_names.h"

#include <string_view>

namespace tesselon {
namespace {

struct Named {
  int32_t number;
  std::string_view name;
};

// A command left out of this table is still reported, by its number alone.
constexpr Named kCommands[] = {
    {PF_Cmd_ABOUT, "PF_Cmd_ABOUT"},
    {PF_Cmd_GLOBAL_SETUP, "PF_Cmd_GLOBAL_SETUP"},
    {PF_Cmd_PARAMS_SETUP, "PF_Cmd_PARAMS_SETUP"},
    {PF_Cmd_RENDER, "PF_Cmd_RENDER"},
    {PF_Cmd_SMART_PRE_RENDER, "PF_Cmd_SMART_PRE_RENDER"},
    {PF_Cmd_SMART_RENDER, "PF_Cmd_SMART_RENDER"},
};

// The effect interface's own errors and the numbers of the shared set that plug-ins pass on.
constexpr Named kErrors[] = {
    {PF_Err_NONE, "PF_Err_NONE"},
    {A_Err_GENERIC, "A_Err_GENERIC"},
    {A_Err_STRUCT, "A_Err_STRUCT"},
    {A_Err_PARAMETER, "A_Err_PARAMETER"},
    {PF_Err_OUT_OF_MEMORY, "PF_Err_OUT_OF_MEMORY"},
    {A_Err_MISSING_SUITE, "A_Err_MISSING_SUITE"},
    {PF_Err_INTERNAL_STRUCT_DAMAGED, "PF_Err_INTERNAL_STRUCT_DAMAGED"},
    {PF_Err_INVALID_INDEX, "PF_Err_INVALID_INDEX"},
    {PF_Err_UNRECOGNIZED_PARAM_TYPE, "PF_Err_UNRECOGNIZED_PARAM_TYPE"},
    {PF_Err_INVALID_CALLBACK, "PF_Err_INVALID_CALLBACK"},
    {PF_Err_BAD_CALLBACK_PARAM, "PF_Err_BAD_CALLBACK_PARAM"},
    {PF_Interrupt_CANCEL, "PF_Interrupt_CANCEL"},
    {PF_Err_CANNOT_PARSE_KEYFRAME_TEXT, "PF_Err_CANNOT_PARSE_KEYFRAME_TEXT"},
};

// N is deduced from the table passed, so a table can grow without a count to keep in step. The
// first match wins.
template <std::size_t N>
std::string describe(const Named (&table)[N], int32_t number, std::string_view unnamed) {
  for (const Named& entry : table) {
    if (entry.number == number) return std::string(entry.name) + " (" + std::to_string(number) + ")";
  }
  return std::string(unnamed) + " " + std::to_string(number);
}

}  // namespace

std::string describeCommand(PF_Cmd cmd) { return describe(kCommands, cmd, "command"); }
std::string describeError(PF_Err err) { return describe(kErrors, err, "error"); }

}  // namespace tesselon
