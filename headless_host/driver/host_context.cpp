/*
 * Keeps a per-thread pointer to the host in use, which nested scopes replace and put back when
 * they end.
 */
#include "headless_host/driver/host_context.h"

namespace tesselon::headless {
namespace {
thread_local HostContext* tCurrentHost = nullptr;
}

HostContext* currentHost() { return tCurrentHost; }

CurrentHostScope::CurrentHostScope(HostContext* host) : previous_(tCurrentHost) { tCurrentHost = host; }
CurrentHostScope::~CurrentHostScope() { tCurrentHost = previous_; }

}  // namespace tesselon::headless
