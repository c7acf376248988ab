#pragma once
// Allocation accounting support. While code of the headless host runs on a thread (inside
// every callback it implements, in its iteration workers except during the call of the
// plug-in's pixel function, and in the HeadlessHost operations around the plug-in's entry
// point), insideHostCode() is true on that thread. A test binary's global operator new can
// then count only the allocations that the plug-in makes itself.
namespace tesselon::headless {

namespace detail {
// Inline (not behind a call) because the iteration workers and the samplers switch it around
// every pixel.
inline thread_local bool insideHostCode = false;
}  // namespace detail

inline bool insideHostCode() { return detail::insideHostCode; }

// Marks the current thread as running host code until destroyed; restores the previous state.
class HostCodeScope {
 public:
  HostCodeScope() : previous_(detail::insideHostCode) { detail::insideHostCode = true; }
  ~HostCodeScope() { detail::insideHostCode = previous_; }
  HostCodeScope(const HostCodeScope&) = delete;
  HostCodeScope& operator=(const HostCodeScope&) = delete;

 private:
  bool previous_;
};

// Marks the current thread as running plug-in code (around calls into the plug-in).
class PluginCodeScope {
 public:
  PluginCodeScope() : previous_(detail::insideHostCode) { detail::insideHostCode = false; }
  ~PluginCodeScope() { detail::insideHostCode = previous_; }
  PluginCodeScope(const PluginCodeScope&) = delete;
  PluginCodeScope& operator=(const PluginCodeScope&) = delete;

 private:
  bool previous_;
};

}  // namespace tesselon::headless
