// The host's function tables, filled with the callbacks of host_callbacks.h. A slot that the
// headless host does not implement answers PF_Err_INVALID_CALLBACK, so that a plug-in calling it
// learns so instead of jumping through a null pointer.
#include "headless_host/callbacks/suite_tables.h"

#include "headless_host/callbacks/ansi_functions.h"
#include "headless_host/callbacks/host_callbacks.h"

namespace tesselon::headless {
namespace {

using namespace callbacks;

// Typed stand-ins for the unimplemented slots that have a declared type.
PF_Err noSampling(PF_ProgPtr, PF_Quality, PF_ModeFlags, PF_SampPB*) { return PF_Err_INVALID_CALLBACK; }
PF_Err noNewWorld(PF_ProgPtr, A_long, A_long, A_long, PF_EffectWorld*) { return PF_Err_INVALID_CALLBACK; }
PF_Err noDisposeWorld(PF_ProgPtr, PF_EffectWorld*) { return PF_Err_INVALID_CALLBACK; }
PF_Err noSuiteNewWorld(PF_ProgPtr, A_long, A_long, PF_Boolean, PF_PixelFormat, PF_EffectWorld*) {
  return PF_Err_INVALID_CALLBACK;
}
PF_Err noIterateOrigin8(PF_InData*, A_long, A_long, PF_EffectWorld*, const PF_Rect*, const PF_Point*, void*,
                        PF_IteratePixel8Func, PF_EffectWorld*) {
  return PF_Err_INVALID_CALLBACK;
}
PF_Err noIterateOrigin16(PF_InData*, A_long, A_long, PF_EffectWorld*, const PF_Rect*, const PF_Point*, void*,
                         PF_IteratePixel16Func, PF_EffectWorld*) {
  return PF_Err_INVALID_CALLBACK;
}
PF_Err noIterateOriginFloat(PF_InData*, A_long, A_long, PF_EffectWorld*, const PF_Rect*, const PF_Point*, void*,
                            PF_IteratePixelFloatFunc, PF_EffectWorld*) {
  return PF_Err_INVALID_CALLBACK;
}
PF_Err noIterateGeneric(A_long, void*, PF_IterateGenericRefconFunc) { return PF_Err_INVALID_CALLBACK; }
// Handles are not offered: a new handle is null, and so is its memory.
PF_Handle noNewHandle(A_u_longlong) { return nullptr; }
void* noLockHandle(PF_Handle) { return nullptr; }
void noHandleAction(PF_Handle) {}
A_u_longlong noHandleSize(PF_Handle) { return 0; }
PF_Err noResizeHandle(A_u_longlong, PF_Handle*) { return PF_Err_INVALID_CALLBACK; }
PF_Err noPixelData8(PF_EffectWorld*, PF_PixelPtr, PF_Pixel** out) {
  if (out != nullptr) *out = nullptr;
  return PF_Err_INVALID_CALLBACK;
}
PF_Err noPixelData16(PF_EffectWorld*, PF_PixelPtr, PF_Pixel16** out) {
  if (out != nullptr) *out = nullptr;
  return PF_Err_INVALID_CALLBACK;
}

// Untyped slots (void* in our declarations) get a function that takes nothing and returns
// the error; on both x86-64 conventions the caller's arguments are simply ignored.
PF_Err notImplemented() { return PF_Err_INVALID_CALLBACK; }
void* untypedSlot() { return reinterpret_cast<void*>(&notImplemented); }

}  // namespace

const PF_Sampling8Suite1& sampling8Suite() {
  static const PF_Sampling8Suite1 table{nnSample8, subpixelSample8, areaSample8};
  return table;
}

const PF_Sampling16Suite1& sampling16Suite() {
  static const PF_Sampling16Suite1 table{nnSample16, subpixelSample16, areaSample16};
  return table;
}

const PF_SamplingFloatSuite1& samplingFloatSuite() {
  static const PF_SamplingFloatSuite1 table{nnSampleFloat, subpixelSampleFloat, areaSampleFloat};
  return table;
}

const PF_WorldSuite2& worldSuite2() {
  static const PF_WorldSuite2 table{noSuiteNewWorld, noDisposeWorld, getPixelFormat};
  return table;
}

const PF_IterateFloatSuite1& iterateFloatSuite() {
  static const PF_IterateFloatSuite1 table{iterateFloat, noIterateOriginFloat, untypedSlot()};
  return table;
}

const PF_Iterate8Suite1& iterate8Suite() {
  static const PF_Iterate8Suite1 table{iterate8, noIterateOrigin8, untypedSlot(), untypedSlot(), noIterateGeneric};
  return table;
}

const PF_Iterate16Suite1& iterate16Suite() {
  static const PF_Iterate16Suite1 table{iterate16, noIterateOrigin16, untypedSlot()};
  return table;
}

PF_UtilCallbacks makeUtilCallbacks() {
  PF_UtilCallbacks u{};
  u.begin_sampling = noSampling;
  u.subpixel_sample = subpixelSample8;
  u.area_sample = areaSample8;
  u.get_batch_func_is_deprecated = untypedSlot();
  u.end_sampling = noSampling;
  u.composite_rect = untypedSlot();
  u.blend = untypedSlot();
  u.convolve = untypedSlot();
  u.copy = copy;
  u.fill = fill;
  u.gaussian_kernel = untypedSlot();
  u.iterate = iterate8;
  u.premultiply = untypedSlot();
  u.premultiply_color = untypedSlot();
  u.new_world = noNewWorld;
  u.dispose_world = noDisposeWorld;
  u.iterate_origin = noIterateOrigin8;
  u.iterate_lut = untypedSlot();
  u.transfer_rect = untypedSlot();
  u.transform_world = untypedSlot();
  u.host_new_handle = noNewHandle;
  u.host_lock_handle = noLockHandle;
  u.host_unlock_handle = noHandleAction;
  u.host_dispose_handle = noHandleAction;
  u.get_callback_addr = untypedSlot();
  u.app = nullptr;  // variadic in the host: no stand-in can match it
  u.ansi = makeAnsiCallbacks();
  u.colorCB = PF_ColorCallbacks{untypedSlot(), untypedSlot(), untypedSlot(), untypedSlot(),
                                untypedSlot(), untypedSlot(), untypedSlot(), untypedSlot()};
  u.get_platform_data = untypedSlot();
  u.host_get_handle_size = noHandleSize;
  u.iterate_origin_non_clip_src = untypedSlot();
  u.iterate_generic = noIterateGeneric;
  u.host_resize_handle = noResizeHandle;
  u.subpixel_sample16 = subpixelSample16;
  u.area_sample16 = areaSample16;
  u.fill16 = fill16;
  u.premultiply_color16 = untypedSlot();
  u.iterate16 = iterate16;
  u.iterate_origin16 = noIterateOrigin16;
  u.iterate_origin_non_clip_src16 = untypedSlot();
  u.get_pixel_data8 = noPixelData8;
  u.get_pixel_data16 = noPixelData16;
  return u;
}

PF_InteractCallbacks makeInteractCallbacks() {
  PF_InteractCallbacks inter{};
  inter.checkout_param = checkoutParam;
  inter.checkin_param = checkinParam;
  inter.add_param = addParam;
  inter.abort = callbacks::abort;  // qualified: the C library has an abort too
  inter.progress = progress;
  inter.register_ui = untypedSlot();
  inter.checkout_layer_audio = untypedSlot();
  inter.checkin_layer_audio = untypedSlot();
  inter.get_audio_data = untypedSlot();
  return inter;  // the reserved slots stay null, as the host leaves them
}

PF_PreRenderCallbacks makePreRenderCallbacks() { return PF_PreRenderCallbacks{checkoutLayer, guidMixIn}; }

PF_SmartRenderCallbacks makeSmartRenderCallbacks() {
  return PF_SmartRenderCallbacks{checkoutLayerPixels, checkinLayerPixels, checkoutOutput};
}

}  // namespace tesselon::headless
