/*
 * Keeps a per-thread flag that the host scope sets and the plug-in scope clears; each restores the
 * earlier value on exit, so they can nest.
 */
#include "headless_host/host_code_marker.h"

namespace tesselon::headless {
namespace {
thread_local bool tInsideHostCode = false;
}

bool insideHostCode() { return tInsideHostCode; }

HostCodeScope::HostCodeScope() : previous_(tInsideHostCode) { tInsideHostCode = true; }
HostCodeScope::~HostCodeScope() { tInsideHostCode = previous_; }

PluginCodeScope::PluginCodeScope() : previous_(tInsideHostCode) { tInsideHostCode = false; }
PluginCodeScope::~PluginCodeScope() { tInsideHostCode = previous_; }

}  // namespace tesselon::headless
