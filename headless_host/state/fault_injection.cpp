/*
 * Stores the faults a test sets and answers the callbacks that ask for them. An empty optional or
 * PF_Err_NONE tells the callback to carry on as usual. The state used here sits behind one mutex,
 * except the sampler's three atomics, which spare the samplers a lock on each call.
 * addParamOutcome and samplerOutcome also advance a counter, so a callback must ask exactly once
 * per call.
 */
#include "headless_host/state/fault_injection.h"

namespace tesselon::headless {

void FaultInjection::reset() {
  std::lock_guard lock(mutex_);
  suites_.clear();
  noBasicSuite_ = false;
  addParamFailAt_ = 0;
  addParamCalls_ = 0;
  addParamError_ = PF_Err_NONE;
  checkoutParamError_.reset();
  checkoutParamIndex_.reset();
  checkinParamError_ = PF_Err_NONE;
  checkoutLayer_.clear();
  layerPixels_ = {};
  output_ = {};
  samplerError_ = PF_Err_NONE;
  samplerFailFrom_ = 0;
  samplerCalls_ = 0;
  fillError_ = PF_Err_NONE;
  copyError_ = PF_Err_NONE;
  for (PF_Err& e : iterateError_) e = PF_Err_NONE;
  pixelFormat_ = {};
  abortError_ = PF_Err_NONE;
}

void FaultInjection::setSuiteFault(const std::string& name, A_long version, SuiteFault fault, SPErr error) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier fault for the same name and version; other versions of that suite are
  // unaffected.
  suites_[{name, version}] = {fault, error};
}

void FaultInjection::clearSuiteFault(const std::string& name, A_long version) {
  std::lock_guard lock(mutex_);
  suites_.erase({name, version});
}

std::optional<std::pair<SuiteFault, SPErr>> FaultInjection::suiteFault(const std::string& name,
                                                                        A_long version) const {
  std::lock_guard lock(mutex_);
  auto it = suites_.find({name, version});
  if (it == suites_.end()) return std::nullopt;
  return it->second;
}

void FaultInjection::failAddParam(int nth, PF_Err error) {
  std::lock_guard lock(mutex_);
  addParamFailAt_ = nth;
  // Restarting the count makes nth relative to this point; an nth of 0 or less fails nothing.
  addParamCalls_ = 0;
  addParamError_ = error;
}

std::optional<PF_Err> FaultInjection::addParamOutcome() {
  std::lock_guard lock(mutex_);
  ++addParamCalls_;
  // Equality makes this a single failure: with nth = 2, call 1 passes, call 2 fails and call 3
  // passes again.
  if (addParamFailAt_ > 0 && addParamCalls_ == addParamFailAt_) return addParamError_;
  return std::nullopt;
}

void FaultInjection::failCheckoutParam(PF_Err error, std::optional<PF_ParamIndex> index) {
  std::lock_guard lock(mutex_);
  checkoutParamError_ = error;
  checkoutParamIndex_ = index;
}

std::optional<PF_Err> FaultInjection::checkoutParamFault(PF_ParamIndex index) const {
  std::lock_guard lock(mutex_);
  // Setting PF_Err_NONE therefore switches the fault off, whatever index was given with it.
  if (!checkoutParamError_ || *checkoutParamError_ == PF_Err_NONE) return std::nullopt;
  if (checkoutParamIndex_ && *checkoutParamIndex_ != index) return std::nullopt;
  return checkoutParamError_;
}

void FaultInjection::failCheckoutLayer(A_long checkoutId, PF_Err error) {
  std::lock_guard lock(mutex_);
  checkoutLayer_[checkoutId] = error;
}

PF_Err FaultInjection::checkoutLayerFault(A_long checkoutId) const {
  std::lock_guard lock(mutex_);
  auto it = checkoutLayer_.find(checkoutId);
  return it == checkoutLayer_.end() ? PF_Err_NONE : it->second;
}

void FaultInjection::failSampler(PF_Err error, int64_t fromNthCall) {
  samplerCalls_ = 0;
  // Counting starts at 1, so 0 or a negative number means failing from the first call.
  samplerFailFrom_ = fromNthCall < 1 ? 1 : fromNthCall;
  samplerError_ = error;
}

std::optional<PF_Err> FaultInjection::samplerOutcome() {
  const PF_Err error = samplerError_.load(std::memory_order_relaxed);
  if (error == PF_Err_NONE) return std::nullopt;
  // fetch_add returns the count before this call, hence the + 1. From 3 on, calls 1 and 2 pass,
  // while call 3 and all later ones fail. Calls made with no fault set return above and are not
  // counted.
  const int64_t call = samplerCalls_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (call >= samplerFailFrom_.load(std::memory_order_relaxed)) return error;
  return std::nullopt;
}

void FaultInjection::failIterate(PF_Err error, std::optional<PixelDepth> depth) {
  std::lock_guard lock(mutex_);
  for (int d = 0; d < 3; ++d) {
    // Without a depth all three entries are set; with one, the other two keep their earlier
    // errors.
    if (!depth || int(*depth) == d) iterateError_[d] = error;
  }
}

PF_Err FaultInjection::iterateFault(PixelDepth depth) const {
  std::lock_guard lock(mutex_);
  return iterateError_[int(depth)];
}

void FaultInjection::forcePixelFormat(PF_PixelFormat code, PF_Err result) {
  std::lock_guard lock(mutex_);
  pixelFormat_ = PixelFormatAnswer{true, true, code, result};
}

void FaultInjection::leavePixelFormatUnwritten(PF_Err result) {
  std::lock_guard lock(mutex_);
  // The second flag, write, is false here, so the code is only a filler and result alone matters.
  pixelFormat_ = PixelFormatAnswer{true, false, PF_PixelFormat_INVALID, result};
}

FaultInjection::PixelFormatAnswer FaultInjection::pixelFormatAnswer() const {
  std::lock_guard lock(mutex_);
  return pixelFormat_;
}

}  // namespace tesselon::headless
