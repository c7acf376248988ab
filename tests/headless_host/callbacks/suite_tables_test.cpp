// The host's function tables: each implemented slot holds its callback, at the slot the
// host's layout gives it, and every slot the headless host leaves out answers
// PF_Err_INVALID_CALLBACK instead of being a null pointer.
#include "headless_host/callbacks/suite_tables.h"

#include <gtest/gtest.h>

#include "headless_host/callbacks/host_callbacks.h"

namespace tesselon::headless {
namespace {

using namespace callbacks;

// Calls a slot declared as void* as a function without arguments, so it suits only slots whose
// filler can be called that way. EXPECT_NE does not end the function, hence the second null test
// before the call; returning PF_Err_NONE then makes the caller's comparison fail too.
PF_Err callUntyped(void* slot) {
  EXPECT_NE(slot, nullptr);
  return slot != nullptr ? reinterpret_cast<PF_Err (*)()>(slot)() : PF_Err_NONE;
}

TEST(SuiteTables, UtilityCallbacksHoldTheirFunctions) {
  // Comparing addresses catches two callbacks swapped between slots of the same type, which the
  // compiler would accept.
  const PF_UtilCallbacks u = makeUtilCallbacks();
  EXPECT_EQ(u.subpixel_sample, &subpixelSample8);
  EXPECT_EQ(u.area_sample, &areaSample8);
  EXPECT_EQ(u.copy, &copy);
  EXPECT_EQ(u.fill, &fill);
  EXPECT_EQ(u.iterate, &iterate8);
  EXPECT_EQ(u.subpixel_sample16, &subpixelSample16);
  EXPECT_EQ(u.area_sample16, &areaSample16);
  EXPECT_EQ(u.fill16, &fill16);
  EXPECT_EQ(u.iterate16, &iterate16);
  // The math and string slots are checked for presence only; sqrt is also called, with 6.25
  // because its root 2.5 is exact.
  for (auto f : {u.ansi.sin, u.ansi.cos, u.ansi.sqrt}) EXPECT_NE(f, nullptr);
  EXPECT_NE(u.ansi.sprintf, nullptr);
  EXPECT_NE(u.ansi.strcpy, nullptr);
  EXPECT_DOUBLE_EQ(u.ansi.sqrt(6.25), 2.5);
}

TEST(SuiteTables, UtilitySlotsLeftOutAnswerInvalidCallback) {
  PF_UtilCallbacks u = makeUtilCallbacks();
  PF_EffectWorld world{};
  PF_Handle handle = nullptr;
  // Slots with a declared signature are called through it, with arguments of the right types.
  // Those declared void* go through callUntyped in the loop below.
  EXPECT_EQ(u.begin_sampling(nullptr, PF_Quality_HI, 0, nullptr), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(u.end_sampling(nullptr, PF_Quality_HI, 0, nullptr), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(u.new_world(nullptr, 4, 4, 0, &world), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(u.dispose_world(nullptr, &world), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(u.iterate_origin(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(u.iterate_origin16(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(u.iterate_generic(1, nullptr, nullptr), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(u.host_resize_handle(16, &handle), PF_Err_INVALID_CALLBACK);
  // This slot returns a handle and not an error code, so a null handle is its refusal.
  EXPECT_EQ(u.host_new_handle(16), nullptr);
  // Only a non-null start value, not read as pixels. It lets the check after the call show that
  // the slot set the pointer to null besides returning its error.
  PF_Pixel* pixels = reinterpret_cast<PF_Pixel*>(&world);
  EXPECT_EQ(u.get_pixel_data8(&world, nullptr, &pixels), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(pixels, nullptr);
  for (void* slot : {u.get_batch_func_is_deprecated, u.composite_rect, u.blend, u.convolve, u.gaussian_kernel,
                     u.premultiply, u.premultiply_color, u.iterate_lut, u.transfer_rect, u.transform_world,
                     u.get_callback_addr, u.colorCB.RGBtoHLS, u.colorCB.Saturation, u.get_platform_data,
                     u.iterate_origin_non_clip_src, u.premultiply_color16, u.iterate_origin_non_clip_src16}) {
    EXPECT_EQ(callUntyped(slot), PF_Err_INVALID_CALLBACK);
  }
}

TEST(SuiteTables, InteractionAndSmartRenderTables) {
  const PF_InteractCallbacks inter = makeInteractCallbacks();
  EXPECT_EQ(inter.checkout_param, &checkoutParam);
  EXPECT_EQ(inter.checkin_param, &checkinParam);
  EXPECT_EQ(inter.add_param, &addParam);
  // The host's own callback, not the C library's abort.
  EXPECT_EQ(inter.abort, &callbacks::abort);
  EXPECT_EQ(inter.progress, &progress);
  EXPECT_EQ(callUntyped(inter.register_ui), PF_Err_INVALID_CALLBACK);
  // Reserved entries do stay null, unlike register_ui, which has to answer a call.
  for (void* reserved : inter.reserved) EXPECT_EQ(reserved, nullptr);

  const PF_PreRenderCallbacks pre = makePreRenderCallbacks();
  EXPECT_EQ(pre.checkout_layer, &checkoutLayer);
  EXPECT_EQ(pre.GuidMixInPtr, &guidMixIn);
  const PF_SmartRenderCallbacks smart = makeSmartRenderCallbacks();
  EXPECT_EQ(smart.checkout_layer_pixels, &checkoutLayerPixels);
  EXPECT_EQ(smart.checkin_layer_pixels, &checkinLayerPixels);
  EXPECT_EQ(smart.checkout_output, &checkoutOutput);
}

TEST(SuiteTables, NamedSuitesHoldTheirFunctions) {
  // The accessors for the three depths name their members differently, so each suite is checked
  // through its own fields. A new callback needs its check here as well as in the utility table
  // when both hold it.
  EXPECT_EQ(sampling8Suite().area_sample, &areaSample8);
  EXPECT_EQ(sampling8Suite().subpixel_sample, &subpixelSample8);
  EXPECT_EQ(sampling8Suite().nn_sample, &nnSample8);
  EXPECT_EQ(sampling16Suite().area_sample16, &areaSample16);
  EXPECT_EQ(sampling16Suite().nn_sample16, &nnSample16);
  EXPECT_EQ(samplingFloatSuite().area_sample_float, &areaSampleFloat);
  EXPECT_EQ(samplingFloatSuite().subpixel_sample_float, &subpixelSampleFloat);
  EXPECT_EQ(worldSuite2().PF_GetPixelFormat, &getPixelFormat);
  EXPECT_EQ(iterateFloatSuite().iterate, &iterateFloat);
  EXPECT_EQ(iterate8Suite().iterate, &iterate8);
  EXPECT_EQ(iterate16Suite().iterate, &iterate16);
  PF_EffectWorld world{};
  // The world suite implements the pixel-format query but refuses to make worlds, and the
  // iteration suites likewise refuse their generic and non-clipping variants.
  EXPECT_EQ(worldSuite2().PF_NewWorld(nullptr, 2, 2, 1, PF_PixelFormat_ARGB32, &world), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(iterate8Suite().iterate_generic(1, nullptr, nullptr), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(callUntyped(iterate16Suite().iterate_origin_non_clip_src), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(callUntyped(iterateFloatSuite().iterate_origin_non_clip_src), PF_Err_INVALID_CALLBACK);
}

}  // namespace
}  // namespace tesselon::headless
