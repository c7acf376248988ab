#pragma once
// A thread-safe record of the calls that the plug-in made into the headless host: which
// callback, with which arguments, and what it returned. Samplers are only counted (per
// depth), so that full renders stay fast. A host that renders without end (a program, not a
// test) keeps no calls, so that its memory stays the same over any number of frames.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "headless_host/state/pixel_format.h"
#include "headless_host/state/rect.h"

namespace tesselon::headless {

struct NullArg {
  friend bool operator==(const NullArg&, const NullArg&) = default;
};
// A null pointer argument, an integer (indices, ids, times, flags, error numbers), a rectangle
// (passed by pointer), a text (suite names, formats) or a pointer (worlds, records) as its address.
using ArgValue = std::variant<NullArg, int64_t, Rect, std::string, const void*>;

// A pointer argument as the log keeps it: its address, or NullArg for null.
inline ArgValue addressArg(const void* p) { return p != nullptr ? ArgValue{p} : ArgValue{NullArg{}}; }
// A rectangle passed by pointer: its value, or NullArg for null.
inline ArgValue rectArg(const PF_LRect* r) { return r != nullptr ? ArgValue{Rect::from(*r)} : ArgValue{NullArg{}}; }

struct CallArg {
  std::string name;
  ArgValue value;
};

struct LoggedCall {
  std::string function;  // the host's name of the callback: "add_param", "checkout_layer", "fill", ...
  std::vector<CallArg> args;
  int32_t result = 0;  // the PF_Err / SPErr returned

  // Accessors throw std::out_of_range when the argument is missing or has another kind.
  bool has(std::string_view arg) const;     // present, whatever its value
  bool isNull(std::string_view arg) const;  // present and a null pointer
  int64_t integer(std::string_view arg) const;
  Rect rect(std::string_view arg) const;
  const std::string& text(std::string_view arg) const;
  const void* address(std::string_view arg) const;

 private:
  const ArgValue& value(std::string_view arg) const;
};

class CallLog {
 public:
  // Kept unless keepCalls(false) says otherwise.
  void record(LoggedCall call);
  // Whether record() keeps the calls (the sampler counts are kept either way); on by default.
  void keepCalls(bool keep) { keeping_.store(keep, std::memory_order_relaxed); }
  std::vector<LoggedCall> calls() const;  // every call, in order
  std::vector<LoggedCall> callsTo(std::string_view function) const;
  size_t count(std::string_view function) const;
  // Forgets the logged calls and the sampler counts.
  void clear();

  void countSample(PixelDepth depth);
  // n calls at once: the iteration workers gather their own samplers' counts and add them here.
  void countSamples(PixelDepth depth, int64_t n);
  int64_t samplerCalls(PixelDepth depth) const;
  int64_t samplerCalls() const;  // all depths

 private:
  mutable std::mutex mutex_;
  std::vector<LoggedCall> calls_;
  std::atomic<bool> keeping_{true};
  std::array<std::atomic<int64_t>, 3> samples_{};
};

}  // namespace tesselon::headless
