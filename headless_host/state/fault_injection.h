#pragma once
// Test controls of the headless host: what to refuse, when, and with which error. Set them
// before the call under test; every control stays in force until reset() (or until changed).
// Safe to read from the host's worker threads while a render runs; set them between calls.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "headless_host/state/pixel_format.h"
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

// How an acquisition of a suite goes wrong.
enum class SuiteFault {
  Missing,         // not registered: kSPSuiteNotFoundError, table pointer left null
  AcquireError,    // the given error, table pointer left null
  NullTable,       // success (0) with a null table
  ErrorWithTable,  // the given error, yet the real table is handed out
};

// A checkout that fails with an error, or succeeds and hands back no world.
struct CheckoutFault {
  PF_Err error = PF_Err_NONE;  // non-zero: the callback returns it and writes nothing
  bool nullWorld = false;      // with error 0: success, the world pointer set to null
};

class FaultInjection {
 public:
  void reset();

  // Suites.
  void setSuiteFault(const std::string& name, A_long version, SuiteFault fault,
                     SPErr error = kSPSuiteNotFoundError);
  void clearSuiteFault(const std::string& name, A_long version);
  std::optional<std::pair<SuiteFault, SPErr>> suiteFault(const std::string& name, A_long version) const;
  // in_data->pica_basicP is null in the records the host builds from now on.
  void withoutBasicSuite(bool on = true) { noBasicSuite_ = on; }
  bool basicSuiteWithheld() const { return noBasicSuite_; }

  // The nth call of add_param from now (1-based) fails with error and declares nothing.
  void failAddParam(int nth, PF_Err error);
  std::optional<PF_Err> addParamOutcome();  // called by add_param: counts the call

  // checkout_param fails for every index (or only the given one) and leaves the record untouched.
  void failCheckoutParam(PF_Err error, std::optional<PF_ParamIndex> index = std::nullopt);
  std::optional<PF_Err> checkoutParamFault(PF_ParamIndex index) const;
  void failCheckinParam(PF_Err error) { checkinParamError_ = error; }
  PF_Err checkinParamFault() const { return checkinParamError_; }

  // Smart-render checkouts.
  void failCheckoutLayer(A_long checkoutId, PF_Err error);
  PF_Err checkoutLayerFault(A_long checkoutId) const;
  void failCheckoutLayerPixels(CheckoutFault fault) { layerPixels_ = fault; }
  CheckoutFault checkoutLayerPixelsFault() const { return layerPixels_; }
  void failCheckoutOutput(CheckoutFault fault) { output_ = fault; }
  CheckoutFault checkoutOutputFault() const { return output_; }

  // Samplers of every depth fail with error from their nth call (1-based, counted over all
  // depths from now on), leaving the output pixel untouched.
  void failSampler(PF_Err error, int64_t fromNthCall = 1);
  std::optional<PF_Err> samplerOutcome();  // called by the samplers: counts the call
  // True while a sampler fault is set (then samplerOutcome must be asked on every call).
  bool samplerFaultArmed() const { return samplerError_.load(std::memory_order_relaxed) != PF_Err_NONE; }

  void failFill(PF_Err error) { fillError_ = error; }
  PF_Err fillFault() const { return fillError_; }
  void failCopy(PF_Err error) { copyError_ = error; }
  PF_Err copyFault() const { return copyError_; }
  // The iterator of one depth (or of every depth) returns error without calling the pixel function.
  void failIterate(PF_Err error, std::optional<PixelDepth> depth = std::nullopt);
  PF_Err iterateFault(PixelDepth depth) const;

  // PF_GetPixelFormat writes code (instead of the world's own) and returns result.
  void forcePixelFormat(PF_PixelFormat code, PF_Err result = PF_Err_NONE);
  // PF_GetPixelFormat writes nothing and returns result.
  void leavePixelFormatUnwritten(PF_Err result = PF_Err_NONE);
  struct PixelFormatAnswer {
    bool overridden = false;
    bool write = true;
    PF_PixelFormat code = PF_PixelFormat_INVALID;
    PF_Err result = PF_Err_NONE;
  };
  PixelFormatAnswer pixelFormatAnswer() const;

  // inter.abort returns error (a user cancel, for instance PF_Interrupt_CANCEL).
  void abortWith(PF_Err error) { abortError_ = error; }
  PF_Err abortFault() const { return abortError_; }

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, A_long>, std::pair<SuiteFault, SPErr>> suites_;
  bool noBasicSuite_ = false;
  int addParamFailAt_ = 0;
  int addParamCalls_ = 0;
  PF_Err addParamError_ = PF_Err_NONE;
  std::optional<PF_Err> checkoutParamError_;
  std::optional<PF_ParamIndex> checkoutParamIndex_;
  PF_Err checkinParamError_ = PF_Err_NONE;
  std::map<A_long, PF_Err> checkoutLayer_;
  CheckoutFault layerPixels_;
  CheckoutFault output_;
  std::atomic<PF_Err> samplerError_{PF_Err_NONE};
  std::atomic<int64_t> samplerFailFrom_{0};
  std::atomic<int64_t> samplerCalls_{0};
  PF_Err fillError_ = PF_Err_NONE;
  PF_Err copyError_ = PF_Err_NONE;
  PF_Err iterateError_[3] = {PF_Err_NONE, PF_Err_NONE, PF_Err_NONE};
  PixelFormatAnswer pixelFormat_;
  PF_Err abortError_ = PF_Err_NONE;
};

}  // namespace tesselon::headless
