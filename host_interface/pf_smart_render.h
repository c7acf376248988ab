/*
 * Defines the data passed in the two steps of a smart render. In the pre-render step the effect
 * reads the requested rectangle, checks out the layers it needs under ids it picks, reports the
 * rectangle it will produce and may leave private data in pre_render_data. In the render step that
 * pointer comes back in PF_SmartRenderInput and the same ids fetch the actual pixels. The order
 * matters: a layer not checked out in the first step has no id to ask for in the second.
 */
#pragma once
// Smart rendering: the records of PF_Cmd_SMART_PRE_RENDER (23) and PF_Cmd_SMART_RENDER (24).
// These are the current, larger layouts; the older generation lacks the GPU members at the
// ends of the input records and GuidMixInPtr, and shares every leading offset.
#include "host_interface/pf_basic_types.h"
#include "host_interface/pf_world.h"

extern "C" {

// Used in two directions: as the host's demand on the effect and, through checkout_layer, as the
// effect's demand on a layer. A blur of radius 5 asked for x from 0 to 100 would pass on a copy
// widened to -5 to 105.
struct PF_RenderRequest {
  PF_LRect rect;
  PF_Field field;
  PF_ChannelMask channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
  char unused[3];
  A_long reserved[4];
};
TESSELON_X64_LAYOUT(sizeof(PF_RenderRequest) == 44 && alignof(PF_RenderRequest) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_RenderRequest, rect) == 0 && offsetof(PF_RenderRequest, field) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_RenderRequest, channel_mask) == 20);
TESSELON_X64_LAYOUT(offsetof(PF_RenderRequest, preserve_rgb_of_zero_alpha) == 24);
TESSELON_X64_LAYOUT(offsetof(PF_RenderRequest, unused) == 25 && offsetof(PF_RenderRequest, reserved) == 28);

// bitdepth ends at 46 and two padding bytes align gpu_data to 48. An older-generation record ends
// before gpu_data, so the last three members may be read only where the current layout is known to
// be in use.
struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;  // 8, 16 or 32
  const void* gpu_data;
  PF_GPU_Framework what_gpu;
  A_u_long device_index;
};
TESSELON_X64_LAYOUT(sizeof(PF_PreRenderInput) == 64 && alignof(PF_PreRenderInput) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderInput, output_request) == 0 && offsetof(PF_PreRenderInput, bitdepth) == 44);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderInput, gpu_data) == 48 && offsetof(PF_PreRenderInput, what_gpu) == 56);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderInput, device_index) == 60);

// Receives the pointer and nothing else, so whatever the cleanup needs has to be reachable from
// the data itself. The host calls it, and it may drop a pre-render without rendering it, so
// freeing the data must not be left to the render step.
typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

// result_rect is what this request will yield, max_result_rect the most the effect could yield for
// any request, and the second has to contain the first. flags takes two bytes at 34; four padding
// bytes then align the pointer to 40.
struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_Boolean solid;
  PF_Boolean reserved;
  PF_RenderOutputFlags flags;
  void* pre_render_data;
  PF_DeletePreRenderDataFunc delete_pre_render_data_func;
};
TESSELON_X64_LAYOUT(sizeof(PF_PreRenderOutput) == 56 && alignof(PF_PreRenderOutput) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderOutput, result_rect) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderOutput, max_result_rect) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderOutput, solid) == 32 && offsetof(PF_PreRenderOutput, reserved) == 33);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderOutput, flags) == 34 && offsetof(PF_PreRenderOutput, pre_render_data) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderOutput, delete_pre_render_data_func) == 48);

// Geometry without pixels. The layer may offer less than was asked for, so derive the output
// rectangle from result_rect here and not from the request.
struct PF_CheckoutResult {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_RationalScale par;
  PF_Boolean solid;
  PF_Boolean reservedB[3];
  A_long ref_width;
  A_long ref_height;
  A_long reserved[6];
};
TESSELON_X64_LAYOUT(sizeof(PF_CheckoutResult) == 76 && alignof(PF_CheckoutResult) == 4);
TESSELON_X64_LAYOUT(offsetof(PF_CheckoutResult, result_rect) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_CheckoutResult, max_result_rect) == 16);
TESSELON_X64_LAYOUT(offsetof(PF_CheckoutResult, par) == 32 && offsetof(PF_CheckoutResult, solid) == 40);
TESSELON_X64_LAYOUT(offsetof(PF_CheckoutResult, reservedB) == 41 && offsetof(PF_CheckoutResult, ref_width) == 44);
TESSELON_X64_LAYOUT(offsetof(PF_CheckoutResult, ref_height) == 48 && offsetof(PF_CheckoutResult, reserved) == 52);

// checkout_id is chosen by the plug-in (>= 0, unique within the pre-render).
typedef PF_Err (*PF_CheckoutLayerFunc)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                                       const PF_RenderRequest* req, A_long what_time, A_long time_step,
                                       A_u_long time_scale, PF_CheckoutResult* checkout_result);
// Mixes buf_size bytes into the identity under which the host caches the frame. Pointers or
// uninitialised padding in buf would make equal states look different.
typedef PF_Err (*PF_GuidMixInPtrFunc)(PF_ProgPtr effect_ref, A_u_long buf_size, const void* buf);

// GuidMixInPtr lies beyond the older one-entry table, so with that layout it must not be read, not
// even to test it for null.
struct PF_PreRenderCallbacks {
  PF_CheckoutLayerFunc checkout_layer;
  PF_GuidMixInPtrFunc GuidMixInPtr;
};
TESSELON_X64_LAYOUT(sizeof(PF_PreRenderCallbacks) == 16 && alignof(PF_PreRenderCallbacks) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderCallbacks, checkout_layer) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderCallbacks, GuidMixInPtr) == 8);

struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
};
TESSELON_X64_LAYOUT(sizeof(PF_PreRenderExtra) == 24 && alignof(PF_PreRenderExtra) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderExtra, input) == 0 && offsetof(PF_PreRenderExtra, output) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_PreRenderExtra, cb) == 16);

// pre_render_data comes before the GPU members, which start at 56 here but at 48 in
// PF_PreRenderInput, so neither record can be read through the other's type.
struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  void* pre_render_data;
  const void* gpu_data;
  PF_GPU_Framework what_gpu;
  A_u_long device_index;
};
TESSELON_X64_LAYOUT(sizeof(PF_SmartRenderInput) == 72 && alignof(PF_SmartRenderInput) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderInput, output_request) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderInput, bitdepth) == 44);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderInput, pre_render_data) == 48);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderInput, gpu_data) == 56 && offsetof(PF_SmartRenderInput, what_gpu) == 64);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderInput, device_index) == 68);

// checkout_id has to be one that was used with checkout_layer in the pre-render.
typedef PF_Err (*PF_CheckoutLayerPixelsFunc)(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
// Ends the use of the pixels fetched under this id; the world pointer must not be used afterwards.
typedef PF_Err (*PF_CheckinLayerPixelsFunc)(PF_ProgPtr effect_ref, A_long checkout_id);
typedef PF_Err (*PF_CheckoutOutputFunc)(PF_ProgPtr effect_ref, PF_EffectWorld** output);

struct PF_SmartRenderCallbacks {
  PF_CheckoutLayerPixelsFunc checkout_layer_pixels;
  PF_CheckinLayerPixelsFunc checkin_layer_pixels;
  PF_CheckoutOutputFunc checkout_output;
};
TESSELON_X64_LAYOUT(sizeof(PF_SmartRenderCallbacks) == 24 && alignof(PF_SmartRenderCallbacks) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderCallbacks, checkout_layer_pixels) == 0);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderCallbacks, checkin_layer_pixels) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderCallbacks, checkout_output) == 16);

// There is no output record as in PF_PreRenderExtra, since the result goes into the world obtained
// from checkout_output. cb is at 8 here and at 16 there, so casting extra for the wrong command
// calls through the wrong pointer.
struct PF_SmartRenderExtra {
  PF_SmartRenderInput* input;
  PF_SmartRenderCallbacks* cb;
};
TESSELON_X64_LAYOUT(sizeof(PF_SmartRenderExtra) == 16 && alignof(PF_SmartRenderExtra) == 8);
TESSELON_X64_LAYOUT(offsetof(PF_SmartRenderExtra, input) == 0 && offsetof(PF_SmartRenderExtra, cb) == 8);

}  // extern "C"
