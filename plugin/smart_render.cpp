// The smart-render protocol: pre-render (23) negotiates the rectangles, smart render (24)
// takes the checked-out worlds and dispatches by depth.
#include "plugin/param_indices.h"
#include "plugin/render_context.h"

namespace tesselon {
namespace {

// The probe checkout only learns the input layer's largest rectangle; its pixels are never taken.
constexpr A_long kProbeCheckoutId = 9999;
constexpr A_long kInputCheckoutId = 0;
constexpr PF_LRect kProbeRect = {0, 0, 1, 1};

bool isEmptyRect(const PF_LRect& r) { return r.left >= r.right || r.top >= r.bottom; }

A_long clampInto(A_long value, A_long low, A_long high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// Clamps each member of r into bounds on its own: overlapping rectangles become their
// intersection, one lying to a side collapses onto that edge. An empty bounds is copied.
void clampRectInto(const PF_LRect& bounds, PF_LRect& r) {
  if (isEmptyRect(bounds)) {
    r = bounds;
    return;
  }
  r.left = clampInto(r.left, bounds.left, bounds.right);
  r.right = clampInto(r.right, bounds.left, bounds.right);
  r.top = clampInto(r.top, bounds.top, bounds.bottom);
  r.bottom = clampInto(r.bottom, bounds.top, bounds.bottom);
}

}  // namespace

PF_Err RenderContext::handleSmartPreRender(PF_PreRenderExtra* extra) {
  const PF_ProgPtr ref = inData->effect_ref;
  const PF_CheckoutLayerFunc checkoutLayer = extra->cb->checkout_layer;

  PF_RenderRequest request = extra->input->output_request;
  request.rect = kProbeRect;
  request.field = PF_Field_FRAME;
  request.preserve_rgb_of_zero_alpha = 0;

  PF_CheckoutResult result = {};
  PF_Err err = checkoutLayer(ref, kInputLayerParam, kProbeCheckoutId, &request, inData->current_time,
                             inData->time_step, inData->time_scale, &result);
  if (err != PF_Err_NONE) return err;
  const PF_LRect layerBounds = result.max_result_rect;

  // Always the whole layer, whatever the request: tiles show input from all over the layer.
  request.rect = layerBounds;
  err = checkoutLayer(ref, kInputLayerParam, kInputCheckoutId, &request, inData->current_time, inData->time_step,
                      inData->time_scale, &result);
  if (err != PF_Err_NONE) return err;

  PF_PreRenderOutput& output = *extra->output;
  output.max_result_rect = layerBounds;
  output.result_rect = extra->input->output_request.rect;
  clampRectInto(layerBounds, output.result_rect);
  return PF_Err_NONE;
}

PF_Err RenderContext::handleSmartRender(PF_SmartRenderExtra* extra) {
  const PF_ProgPtr ref = inData->effect_ref;
  PF_EffectWorld* in = nullptr;
  PF_EffectWorld* out = nullptr;
  PF_Err err = extra->cb->checkout_layer_pixels(ref, kInputCheckoutId, &in);
  if (err != PF_Err_NONE) return err;
  err = extra->cb->checkout_output(ref, &out);
  if (err != PF_Err_NONE) return err;
  if (in == nullptr || out == nullptr) return PF_Err_NONE;

  inputWorld = in;
  outputWorld = out;
  smartExtra = extra;
  if (isEmptyRect(extra->input->output_request.rect)) {
    return inData->utils->fill(ref, nullptr, nullptr, out);
  }
  if (in->width > 0 && in->height > 0 && out->width > 0 && out->height > 0) return renderByDepth();
  return PF_Err_NONE;
}

}  // namespace tesselon
