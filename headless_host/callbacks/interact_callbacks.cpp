// The interaction callbacks (PF_InData::inter): parameters are declared into and read from
// the instance's ParameterStore; index 0 reads the input layer of the render under way.
#include <cstring>

#include "headless_host/callbacks/callback_guard.h"
#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"

namespace tesselon::headless::callbacks {
namespace {

// The input layer as a parameter record: the world record in the layer member of the union.
void fillLayerParam(const RenderSession& session, PF_ParamDef* param) {
  // Built in a zeroed local and assigned whole, so nothing of the caller's old record survives.
  // With no input layer set, the world record stays all zero and the checkout still succeeds.
  PF_ParamDef layer{};
  layer.param_type = PF_Param_LAYER;
  // This copies the world's record and not its pixels: the copy refers to the input's own pixel
  // memory and is of use only while that input lives.
  if (session.input != nullptr) layer.u.ld = *session.input->record();
  *param = layer;
}

}  // namespace

PF_Err checkoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    // Without a host there is no store, fault control or log to turn to, so this return leaves no
    // log entry.
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    LoggedCall call{"checkout_param",
                    {{"index", int64_t{index}},
                     {"what_time", int64_t{what_time}},
                     {"time_step", int64_t{time_step}},
                     {"time_scale", int64_t{time_scale}},
                     {"param", addressArg(param)}}};
    PF_Err err = PF_Err_NONE;
    // The order matters: an injected fault wins even over a null param and leaves *param
    // unwritten. Index 0 never reaches the parameter store.
    if (auto fault = host->faults.checkoutParamFault(index)) {
      err = *fault;
    } else if (param == nullptr) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else if (index == 0) {
      // The time arguments play no part for the input layer: whatever time is asked for, the
      // session's one input is handed out.
      fillLayerParam(host->session, param);
    } else {
      err = host->params.valueAt(index, what_time, time_step, time_scale, param);
    }
    // The result has to be filled in before the call is moved into the log.
    call.result = err;
    host->log.record(std::move(call));
    return err;
  });
}

PF_Err checkinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    // Nothing is released here. The log entry carries the record's address, by which a checkin can
    // be matched with its checkout.
    PF_Err err = host->faults.checkinParamFault();
    if (err == PF_Err_NONE && param == nullptr) err = PF_Err_BAD_CALLBACK_PARAM;
    host->log.record(LoggedCall{"checkin_param", {{"param", addressArg(param)}}, err});
    return err;
  });
}

// The declaration's details are gathered before the fault is asked for, so a refused declaration
// appears in the log with its type, id and name.
PF_Err addParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    LoggedCall call{"add_param", {{"index", int64_t{index}}, {"def", addressArg(def)}}};
    PF_Err err = PF_Err_NONE;
    if (def != nullptr) {
      // What was declared, so that a log alone shows the order and kinds of the declarations.
      call.args.push_back({"param_type", int64_t{def->param_type}});
      call.args.push_back({"id", int64_t{def->uu.id}});
      // strnlen stops at the array's size, so a name that fills the array without a terminator is
      // not read past its end.
      call.args.push_back({"name", std::string(def->name, strnlen(def->name, sizeof def->name))});
    }
    if (auto fault = host->faults.addParamOutcome()) {
      err = *fault;
    } else if (def == nullptr) {
      err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
      PF_ParamIndex assigned = 0;
      err = host->params.add(index, *def, &assigned);
      // The index the store gave the parameter is logged beside the requested one, and only on
      // success; an entry without "assigned" is a declaration that failed.
      if (err == PF_Err_NONE) call.args.push_back({"assigned", int64_t{assigned}});
    }
    call.result = err;
    host->log.record(std::move(call));
    return err;
  });
}

// The injected abort fault is the only source of a cancel; while none is set the plug-in is told
// to go on.
PF_Err abort(PF_ProgPtr effect_ref) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    const PF_Err err = host->faults.abortFault();
    host->log.record(LoggedCall{"abort", {}, err});
    return err;
  });
}

// Both numbers are logged as given and no ratio is formed from them, so a total of zero needs no
// special case.
PF_Err progress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    // Progress also polls for a cancel, as the host's does.
    const PF_Err err = host->faults.abortFault();
    host->log.record(
        LoggedCall{"progress", {{"current", int64_t{current}}, {"total", int64_t{total}}}, err});
    return err;
  });
}

}  // namespace tesselon::headless::callbacks
