/*
 * Gives the plug-in's entry points into the host one set of signatures, shared by the table
 * builder and the files with the bodies. The callbacks report through an error number and hand
 * data back through pointers. Most receive an effect reference or the PF_InData, while the two
 * suite functions get neither. Layer pixels are reached in steps tied together by a checkout id:
 * checkoutLayer, then checkoutLayerPixels, then checkinLayerPixels.
 */
#pragma once
// The callbacks that the headless host implements, grouped by the file that holds them.
// suite_tables.cpp puts them into the host's tables. Each has exactly the type of its
// slot and never lets an exception out.
#include "host_interface/ae_effect.h"

namespace tesselon::headless::callbacks {

// samplers.cpp
PF_Err nnSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst);
// Positions are 16.16 fixed-point numbers, so 98304 means 1.5 pixels.
PF_Err subpixelSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst);
PF_Err areaSample8(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel* dst);
// The depth shows in the type of dst, which points to a single pixel and not to a world.
PF_Err nnSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst);
PF_Err subpixelSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst);
PF_Err areaSample16(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_Pixel16* dst);
PF_Err nnSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params, PF_PixelFloat* dst);
PF_Err subpixelSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                           PF_PixelFloat* dst);
PF_Err areaSampleFloat(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* params,
                       PF_PixelFloat* dst);

// iteration.cpp
PF_Err iterate8(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
// The type of pix_fn differs with the depth, so the three iterate functions cannot stand in each
// other's slots.
PF_Err iterate16(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                 const PF_Rect* area, void* refcon, PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst);
PF_Err iterateFloat(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                    const PF_Rect* area, void* refcon, PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst);

// fill_copy.cpp
PF_Err fill(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
PF_Err fill16(PF_ProgPtr effect_ref, const PF_Pixel16* color, const PF_Rect* dst_rect, PF_EffectWorld* world);
// The rectangles are not const because the type must match the slot; the implementation passes
// them on as const.
PF_Err copy(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_rect, PF_Rect* dst_rect);

// world_suite.cpp
PF_Err getPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);

// interact_callbacks.cpp
PF_Err checkoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param);
// Ends a checkoutParam and takes the same PF_ParamDef that the checkout filled.
PF_Err checkinParam(PF_ProgPtr effect_ref, PF_ParamDef* param);
PF_Err addParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
// Inside this namespace an unqualified abort() finds this function, not the C library's.
PF_Err abort(PF_ProgPtr effect_ref);
PF_Err progress(PF_ProgPtr effect_ref, A_long current, A_long total);

// smart_render_callbacks.cpp
PF_Err checkoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* req,
                     A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* checkout_result);
// The size counts bytes, starting at buf.
PF_Err guidMixIn(PF_ProgPtr effect_ref, A_u_long buf_size, const void* buf);
// Has no layer index: the id given to checkoutLayer is what selects the layer.
PF_Err checkoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
PF_Err checkinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id);
PF_Err checkoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output);

// basic_suite.cpp
SPErr acquireSuite(const char* name, A_long version, const void** suite);
// Pass the same name and version as in the acquire; another version is another suite.
SPErr releaseSuite(const char* name, A_long version);

}  // namespace tesselon::headless::callbacks
