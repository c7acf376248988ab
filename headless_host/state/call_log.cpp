/*
 * Looks up the arguments of a logged call by name, and keeps the calls in a list behind one mutex
 * with the sampler counts in separate atomics. The typed accessors go through value() and then
 * as(), so a missing name and a wrong kind both end in std::out_of_range. Readers get copies made
 * under the lock, which later calls do not change.
 */
#include "headless_host/state/call_log.h"

#include <stdexcept>

namespace tesselon::headless {

const ArgValue& LoggedCall::value(std::string_view arg) const {
  for (const CallArg& a : args) {
    if (a.name == arg) return a.value;
  }
  throw std::out_of_range(function + " has no argument " + std::string(arg));
}

bool LoggedCall::has(std::string_view arg) const {
  for (const CallArg& a : args) {
    if (a.name == arg) return true;
  }
  return false;
}

bool LoggedCall::isNull(std::string_view arg) const { return std::holds_alternative<NullArg>(value(arg)); }

namespace {
// Matches the stored kind exactly and converts nothing: text() on an integer argument throws.
template <class T>
const T& as(const LoggedCall& call, const ArgValue& v, std::string_view arg) {
  if (const T* p = std::get_if<T>(&v)) return *p;
  throw std::out_of_range(call.function + ": argument " + std::string(arg) + " has another kind");
}
}  // namespace

int64_t LoggedCall::integer(std::string_view arg) const { return as<int64_t>(*this, value(arg), arg); }
Rect LoggedCall::rect(std::string_view arg) const { return as<Rect>(*this, value(arg), arg); }
const std::string& LoggedCall::text(std::string_view arg) const { return as<std::string>(*this, value(arg), arg); }
const void* LoggedCall::address(std::string_view arg) const {
  const ArgValue& v = value(arg);
  // addressArg stores a null pointer as NullArg, so without this test as() would throw for it.
  if (std::holds_alternative<NullArg>(v)) return nullptr;
  return as<const void*>(*this, v, arg);
}

void CallLog::record(LoggedCall call) {
  // Tested before locking, so a host that keeps no calls does not contend for the mutex here.
  if (!keeping_.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<LoggedCall> CallLog::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<LoggedCall> CallLog::callsTo(std::string_view function) const {
  std::lock_guard lock(mutex_);
  std::vector<LoggedCall> out;
  for (const LoggedCall& c : calls_) {
    if (c.function == function) out.push_back(c);
  }
  return out;
}

size_t CallLog::count(std::string_view function) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const LoggedCall& c : calls_) n += c.function == function ? 1 : 0;
  return n;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  // The mutex does not guard these counters: a sample counted during clear() may survive it.
  for (auto& s : samples_) s.store(0);
}

void CallLog::countSample(PixelDepth depth) { samples_[size_t(depth)].fetch_add(1, std::memory_order_relaxed); }

void CallLog::countSamples(PixelDepth depth, int64_t n) {
  if (n != 0) samples_[size_t(depth)].fetch_add(n, std::memory_order_relaxed);
}

int64_t CallLog::samplerCalls(PixelDepth depth) const { return samples_[size_t(depth)].load(); }

// Adds up separate loads, so the total is exact only once the workers have stopped counting.
int64_t CallLog::samplerCalls() const {
  int64_t total = 0;
  for (const auto& s : samples_) total += s.load();
  return total;
}

}  // namespace tesselon::headless
