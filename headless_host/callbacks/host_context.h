#pragma once
// The state of one effect instance in the headless host that the callbacks reach: through effect_ref
// (in_data->effect_ref points at it) or, for the suite functions that take no reference,
// through the thread's current host.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "headless_host/state/call_log.h"
#include "headless_host/state/fault_injection.h"
#include "headless_host/state/parameter_store.h"
#include "headless_host/state/rect.h"
#include "headless_host/callbacks/suite_registry.h"
#include "host_interface/ae_effect.h"
#include "host_pixel_services/row_workers.h"

namespace tesselon::headless {

class World;

// The worlds and checkouts of the render under way.
struct RenderSession {
  World* input = nullptr;   // the input layer (params[0], checkout_layer, checkout_layer_pixels)
  World* output = nullptr;  // what checkout_output hands out
  int32_t layerWidth = 0;   // full-resolution layer size (for PF_CheckoutResult::ref_width)
  int32_t layerHeight = 0;
  PF_RationalScale pixelAspect{1, 1};
  std::map<A_long, Rect> checkouts;  // checkout id -> request rectangle, from pre-render
  // Records handed out by checkout_layer_pixels for a request smaller than the layer: views
  // into the input's pixels (a map keeps their addresses while more are added).
  std::map<A_long, PF_EffectWorld> layerViews;
};

struct HostContext {
  CallLog log;
  FaultInjection faults;
  SuiteRegistry suites;
  ParameterStore params;
  RenderSession session;
  int iterationThreads = 1;
  // The iterators' threads, kept from one iterate call to the next (see callbacks/iteration.cpp).
  std::unique_ptr<pixel_services::RowWorkers> iterationWorkers;
  int iterationWorkersMadeFor = 0;  // the iterationThreads it was made for
  std::atomic<bool> iterationWorkersBusy{false};
  // Told, on the iterating threads, of each run of rows a pixel iteration has done and the height
  // of the world it fills: for a progress display. Empty: nobody is told.
  std::function<void(int32_t rows, int32_t worldHeight)> rowsIterated;

  PF_ProgPtr effectRef() { return reinterpret_cast<PF_ProgPtr>(this); }
  // The context behind an effect_ref that this host handed out; null for null.
  static HostContext* fromEffectRef(PF_ProgPtr effect_ref) { return reinterpret_cast<HostContext*>(effect_ref); }
  static HostContext* fromInData(const PF_InData* in_data) {
    return in_data != nullptr ? fromEffectRef(in_data->effect_ref) : nullptr;
  }
};

namespace detail {
inline thread_local HostContext* currentHost = nullptr;
}  // namespace detail

// The thread's current host: set by HeadlessHost around every call into the plug-in, and in
// its iteration workers. AcquireSuite, ReleaseSuite and PF_GetPixelFormat use it.
inline HostContext* currentHost() { return detail::currentHost; }

class CurrentHostScope {
 public:
  explicit CurrentHostScope(HostContext* host) : previous_(detail::currentHost) { detail::currentHost = host; }
  ~CurrentHostScope() { detail::currentHost = previous_; }
  CurrentHostScope(const CurrentHostScope&) = delete;
  CurrentHostScope& operator=(const CurrentHostScope&) = delete;

 private:
  HostContext* previous_;
};

}  // namespace tesselon::headless
