// The smart-render callbacks: checkout_layer and GuidMixInPtr for PF_Cmd_SMART_PRE_RENDER,
// checkout_layer_pixels, checkin_layer_pixels and checkout_output for PF_Cmd_SMART_RENDER.
// Rectangles are in layer coordinates: the input world's pixel (0, 0) sits at its origin.
#include "headless_host/callbacks/callback_guard.h"
#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/world.h"

namespace tesselon::headless::callbacks {
namespace {

// The world handed out for a request: the whole input when the request covers it, otherwise
// a record that views the covered part of the input's pixels.
PF_EffectWorld* layerPixelsFor(RenderSession& session, A_long checkoutId, const Rect& request) {
  // The session's input must be set, as it is dereferenced unchecked; checkoutLayerPixels tests it
  // before calling.
  World& input = *session.input;
  const Rect bounds = input.layerBounds();
  const Rect part = intersect(request, bounds);
  // Full coverage hands out the input's own record, so the plug-in sees the same address as the
  // host's world and no view is stored.
  if (part == bounds) return input.record();
  // The copy keeps the input's remaining fields, row stride included, so stepping down a row of
  // the view still advances by a whole input row.
  PF_EffectWorld view = *input.record();
  // A request that misses the layer covers no pixel to point at, so data keeps the input's address
  // and only the size and origin fields below describe the view.
  if (!part.empty()) {
    // Offsets are taken from the layer's corner, not from zero. With bounds starting at (10, 20)
    // and a part starting at (15, 22), dx is 5 and dy is 2, so an 8-bit view starts 5 pixels of 4
    // bytes, or 20 bytes, into row 2. The subtraction is done in 64 bits so that extreme
    // coordinates cannot overflow.
    const int64_t dx = int64_t{part.left} - bounds.left;
    const int64_t dy = int64_t{part.top} - bounds.top;
    view.data = reinterpret_cast<PF_PixelPtr>(input.row(int32_t(dy)) + size_t(dx) * bytesPerPixel(input.depth()));
  }
  view.width = int32_t(part.width());
  view.height = int32_t(part.height());
  view.origin_x = part.left;
  view.origin_y = part.top;
  // The hint is relative to the view's own pixel (0, 0), while origin_x and origin_y carry its
  // place in the layer.
  view.extent_hint = PF_LRect{0, 0, view.width, view.height};
  // The record lives in the session under its checkout id, because the plug-in keeps the pointer
  // after this function returns. Asking again for the same id overwrites that entry.
  return &(session.layerViews[checkoutId] = view);
}

}  // namespace

// Answers from the input's geometry alone and remembers the request under checkout_id; no pixels
// are handed out until checkoutLayerPixels looks the id up during the render command.
PF_Err checkoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* req,
                     A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* checkout_result) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    // Without a host there is no log to write to, so this refusal leaves no trace; later outcomes
    // are recorded.
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    LoggedCall call{"checkout_layer", {{"index", int64_t{index}}, {"checkout_id", int64_t{checkout_id}}}};
    if (req != nullptr) {
      call.args.push_back({"rect", Rect::from(req->rect)});
      call.args.push_back({"field", int64_t{req->field}});
      call.args.push_back({"channel_mask", int64_t{req->channel_mask}});
      call.args.push_back({"preserve_rgb_of_zero_alpha", int64_t{req->preserve_rgb_of_zero_alpha}});
    } else {
      call.args.push_back({"req", NullArg{}});
    }
    call.args.push_back({"what_time", int64_t{what_time}});
    call.args.push_back({"time_step", int64_t{time_step}});
    call.args.push_back({"time_scale", int64_t{time_scale}});
    call.args.push_back({"checkout_result", addressArg(checkout_result)});

    // An injected fault is consulted before the arguments are checked, so it decides the error
    // even for a call that is itself invalid.
    PF_Err err = host->faults.checkoutLayerFault(checkout_id);
    if (err == PF_Err_NONE) {
      if (req == nullptr || checkout_result == nullptr || checkout_id < 0 || host->session.input == nullptr) {
        err = PF_Err_BAD_CALLBACK_PARAM;
      } else if (index != 0) {
        err = PF_Err_INVALID_INDEX;  // the effect has one layer: its input
      }
    }
    if (err == PF_Err_NONE) {
      // max_result_rect is the whole layer whatever was asked for, while result_rect is clipped.
      // For a layer spanning 0 to 100 across, a request from 80 to 120 yields a result from 80 to
      // 100.
      const Rect bounds = host->session.input->layerBounds();
      PF_CheckoutResult result{};
      result.max_result_rect = bounds.toLRect();
      result.result_rect = intersect(Rect::from(req->rect), bounds).toLRect();
      result.par = host->session.pixelAspect;
      result.ref_width = host->session.layerWidth;
      result.ref_height = host->session.layerHeight;
      *checkout_result = result;
      // The request is stored unclipped; layerPixelsFor intersects it with the layer again.
      // Reusing an id replaces its earlier request.
      host->session.checkouts[checkout_id] = Rect::from(req->rect);
      // A view built for an earlier request under this id no longer matches, so it is dropped, and
      // a world pointer obtained from it must not be used afterwards.
      host->session.layerViews.erase(checkout_id);
      call.args.push_back({"max_result_rect", bounds});
    }
    call.result = err;
    host->log.record(std::move(call));
    return err;
  });
}

// Checks and logs the size and address without reading the bytes. A null buffer is accepted when
// buf_size is 0.
PF_Err guidMixIn(PF_ProgPtr effect_ref, A_u_long buf_size, const void* buf) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    const PF_Err err = buf == nullptr && buf_size > 0 ? PF_Err_BAD_CALLBACK_PARAM : PF_Err_NONE;
    host->log.record(
        LoggedCall{"GuidMixInPtr", {{"buf_size", int64_t{buf_size}}, {"buf", addressArg(buf)}}, err});
    return err;
  });
}

// Depends on checkoutLayer having succeeded for the same id within the current session, since the
// stored request decides which pixels are visible.
PF_Err checkoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    LoggedCall call{"checkout_layer_pixels", {{"checkout_id", int64_t{checkout_id}}, {"pixels", addressArg(pixels)}}};
    const CheckoutFault fault = host->faults.checkoutLayerPixelsFault();
    PF_Err err = fault.error;
    // This test must precede the null-world fault below, which writes through pixels.
    if (err == PF_Err_NONE && pixels == nullptr) err = PF_Err_BAD_CALLBACK_PARAM;
    if (err == PF_Err_NONE) {
      auto it = host->session.checkouts.find(checkout_id);
      // The null-world fault reports PF_Err_NONE with a null world, and does so even for an id
      // that was never checked out.
      if (fault.nullWorld) {
        *pixels = nullptr;
      } else if (it == host->session.checkouts.end() || host->session.input == nullptr) {
        err = PF_Err_BAD_CALLBACK_PARAM;  // never checked out in pre-render
      } else {
        *pixels = layerPixelsFor(host->session, checkout_id, it->second);
        call.args.push_back({"world", static_cast<const void*>(*pixels)});
      }
    }
    call.result = err;
    host->log.record(std::move(call));
    return err;
  });
}

PF_Err checkinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    // The id is only looked up, not removed, so its request and view stay in the session and a
    // repeated check-in also succeeds.
    const PF_Err err =
        host->session.checkouts.count(checkout_id) != 0 ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    host->log.record(LoggedCall{"checkin_layer_pixels", {{"checkout_id", int64_t{checkout_id}}}, err});
    return err;
  });
}

PF_Err checkoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
  return guardedCallback([&]() -> PF_Err {
    HostContext* host = HostContext::fromEffectRef(effect_ref);
    if (host == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    LoggedCall call{"checkout_output", {{"output", addressArg(output)}}};
    const CheckoutFault fault = host->faults.checkoutOutputFault();
    PF_Err err = fault.error;
    if (err == PF_Err_NONE && output == nullptr) err = PF_Err_BAD_CALLBACK_PARAM;
    // When the session has no output world the plug-in receives null together with PF_Err_NONE,
    // the same answer as the null-world fault gives.
    if (err == PF_Err_NONE) {
      *output = fault.nullWorld || host->session.output == nullptr ? nullptr : host->session.output->record();
      call.args.push_back({"world", addressArg(*output)});
    }
    call.result = err;
    host->log.record(std::move(call));
    return err;
  });
}

}  // namespace tesselon::headless::callbacks
