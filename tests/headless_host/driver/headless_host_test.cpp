// The HeadlessHost commands, driven against a small entry point written here (not the real
// plug-in): the records each command builds, what it hands back, and the smart-render flow.
#include "headless_host/driver/headless_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "headless_host/state/host_code_marker.h"
#include "headless_host/callbacks/suite_tables.h"
#include "tests/headless_host/parameter_definitions.h"

namespace tesselon::headless {
namespace {

using EntryScript = std::function<PF_Err(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*)>;

// The entry point handed to the host; each test sets what it does.
EntryScript gScript;
// Commands in the order they reached fakeEntry. This and gScript are plain globals without a lock,
// so they serve tests that drive one host at a time; the threaded test at the end has its own
// entry point.
std::vector<PF_Cmd> gCommands;

// Records the command before running the script, so a command that the script refuses is listed
// too. Without a script it succeeds and does nothing.
PF_Err fakeEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                 void* extra) {
  gCommands.push_back(cmd);
  return gScript ? gScript(cmd, in_data, out_data, params, output, extra) : PF_Err_NONE;
}

class HeadlessHostTest : public ::testing::Test {
 protected:
  // The globals outlive a fixture, so each test begins by clearing what the one before it left.
  HeadlessHostTest() {
    gScript = nullptr;
    gCommands.clear();
  }
  // Scripts often capture a test's local variables by reference. Dropping the script here keeps it
  // from being called once they are gone.
  ~HeadlessHostTest() override { gScript = nullptr; }
  HeadlessHost host{fakeEntry};
};

// --- About, global setup, parameters -------------------------------------------------------

TEST_F(HeadlessHostTest, AboutStartsFromTheGivenMessageAndReadsBackAtMost256Bytes) {
  struct Case {
    std::string initial;
    std::string seen;  // return_msg as the plug-in finds it
  };
  // The array holds 256 bytes with the terminating zero, so 255 characters arrive whole and 300
  // are cut to 255.
  for (const Case& c : {Case{"", ""}, Case{"abc", "abc"}, Case{std::string(255, 'm'), std::string(255, 'm')},
                        Case{std::string(300, 'n'), std::string(255, 'n')}}) {
    std::string seen;
    // Set again in each round because it captures this round's seen by reference.
    gScript = [&](PF_Cmd, PF_InData*, PF_OutData* out, PF_ParamDef**, PF_LayerDef*, void*) {
      seen.assign(out->return_msg);
      std::snprintf(out->return_msg, sizeof out->return_msg, "About:%s", seen.c_str());
      return PF_Err_NONE;
    };
    const AboutAnswer answer = host.about(c.initial);
    EXPECT_EQ(seen, c.seen);
    // snprintf cuts the script's answer in the same way: "About:" and 255 characters make 261, of
    // which 255 remain.
    EXPECT_EQ(answer.text, ("About:" + c.seen).substr(0, 255));
    EXPECT_EQ(answer.error, PF_Err_NONE);
  }
  // A message without its terminating zero is read up to the end of the array, no further.
  gScript = [](PF_Cmd, PF_InData*, PF_OutData* out, PF_ParamDef**, PF_LayerDef*, void*) {
    std::memset(out->return_msg, 'z', sizeof out->return_msg);
    return PF_Err(5);
  };
  // The text is handed back even though the entry point returned an error, and all 256 bytes count
  // when no zero ends them.
  const AboutAnswer answer = host.about();
  EXPECT_EQ(answer.text, std::string(256, 'z'));
  EXPECT_EQ(answer.error, 5);
  EXPECT_EQ(gCommands.back(), PF_Cmd_ABOUT);
}

TEST_F(HeadlessHostTest, GlobalSetupStartsFromTheGivenFlagsAndReportsTheAnswer) {
  gScript = [](PF_Cmd cmd, PF_InData*, PF_OutData* out, PF_ParamDef**, PF_LayerDef*, void*) {
    EXPECT_EQ(cmd, PF_Cmd_GLOBAL_SETUP);
    out->my_version = 0x00110600;
    // Adds to the flags instead of replacing them, so the answer shows which flags the host put
    // there first.
    out->out_flags |= PF_OutFlag_USE_OUTPUT_EXTENT;
    out->out_flags2 |= PF_OutFlag2_SUPPORTS_SMART_RENDER;
    return PF_Err_NONE;
  };
  const GlobalSetupAnswer answer = host.globalSetup(0x1, 0x2);
  EXPECT_EQ(answer.version, 0x00110600u);
  EXPECT_EQ(answer.outFlags, 0x1 | PF_OutFlag_USE_OUTPUT_EXTENT);
  EXPECT_EQ(answer.outFlags2, 0x2 | PF_OutFlag2_SUPPORTS_SMART_RENDER);
  // Without arguments the flags start from zero; the 0x1 of the earlier call does not carry over.
  const GlobalSetupAnswer fresh = host.globalSetup();
  EXPECT_EQ(fresh.outFlags, PF_OutFlag_USE_OUTPUT_EXTENT);
}

// Declares `count` fixed sliders through add_param, then sets num_params.
EntryScript declaringSliders(int count, std::vector<A_long>* numParamsSeen = nullptr) {
  // Captures count and the pointer by value, so the script may outlive this call, but the vector
  // behind numParamsSeen has to live as long as the script is used.
  return [=](PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef**, PF_LayerDef*, void*) -> PF_Err {
    if (cmd != PF_Cmd_PARAMS_SETUP) return PF_Err_NONE;
    if (numParamsSeen != nullptr) numParamsSeen->push_back(in->num_params);
    for (int i = 0; i < count; ++i) {
      // Sliders have ids from 1 and defaults 10, 20, 30 and so on, which lets a test recognise a
      // definition by either.
      PF_ParamDef def = testing::fixedSlider(10.0 * (i + 1), "Slider");
      def.uu.id = i + 1;
      // Returning at the first refusal skips the assignment of num_params below, as an effect that
      // gives up early would.
      if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    }
    // The input layer is parameter 0 and is counted although it is not declared through add_param.
    out->num_params = count + 1;
    return PF_Err_NONE;
  };
}

TEST_F(HeadlessHostTest, ParamsSetupDeclaresAfreshEachTime) {
  std::vector<A_long> seen;
  gScript = declaringSliders(3, &seen);
  for (int round = 0; round < 2; ++round) {
    const ParamsSetupAnswer answer = host.paramsSetup();
    EXPECT_EQ(answer.error, PF_Err_NONE);
    EXPECT_EQ(answer.numParams, 4);
    EXPECT_EQ(answer.declared, 3);
  }
  // The plug-in finds num_params at 1 in both rounds, so the first round's sliders were dropped
  // before the second.
  EXPECT_EQ(seen, (std::vector<A_long>{1, 1}));
  EXPECT_EQ(host.params().definition(3).uu.id, 3);

  // Refuses the second add_param. The first slider stays declared, hence one declared parameter
  // beside a num_params of 0.
  host.faults().failAddParam(2, PF_Err_OUT_OF_MEMORY);
  const ParamsSetupAnswer refused = host.paramsSetup();
  EXPECT_EQ(refused.error, PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(refused.numParams, 0);  // out_data was cleared and the plug-in stopped early
  EXPECT_EQ(refused.declared, 1);
}

// --- The call itself ----------------------------------------------------------------------

TEST_F(HeadlessHostTest, EntryPointRunsAsPluginCodeOnTheCurrentHost) {
  // The start values are ones that a correct call replaces, so a script that did not run cannot
  // pass the checks.
  struct Seen {
    HostContext* current = nullptr;
    bool hostCode = true;
    PF_ProgPtr effectRef = nullptr;
    SPBasicSuite* basic = nullptr;
    SPErr acquired = -1;
    const void* table = nullptr;
    PF_Err checkout = -1;
  } seen;
  gScript = [&](PF_Cmd, PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) {
    seen.current = currentHost();
    seen.hostCode = insideHostCode();
    seen.effectRef = in->effect_ref;
    // The same script runs again below with the basic suite withheld, when this pointer is null.
    seen.basic = in->pica_basicP;
    if (in->pica_basicP != nullptr) {
      seen.acquired = in->pica_basicP->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &seen.table);
      // Pairs with the acquire above; the outstanding count checked later is grants less releases
      // and must come back to 0.
      in->pica_basicP->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
    }
    PF_ParamDef record{};
    seen.checkout = in->inter.checkout_param(in->effect_ref, 1, 0, 1, 30, &record);
    return PF_Err_NONE;
  };
  // Checked before and after the call: the host is current only while the entry point runs.
  ASSERT_EQ(currentHost(), nullptr);
  host.about();
  EXPECT_EQ(seen.current, &host.context());
  EXPECT_FALSE(seen.hostCode);
  EXPECT_EQ(seen.effectRef, host.context().effectRef());
  EXPECT_EQ(seen.basic, &basicSuite());
  EXPECT_EQ(seen.acquired, kSPNoError);
  EXPECT_EQ(seen.table, &worldSuite2());
  EXPECT_EQ(seen.checkout, PF_Err_INVALID_INDEX);  // nothing declared yet
  EXPECT_EQ(host.suites().usage(kPFWorldSuite, kPFWorldSuiteVersion2).outstanding(), 0);
  EXPECT_EQ(currentHost(), nullptr);

  host.faults().withoutBasicSuite();
  host.about();
  EXPECT_EQ(seen.basic, nullptr);
}

struct InDataCase {
  const char* label;
  RenderSettings settings;
  int32_t expectedWidth;
  int32_t expectedHeight;
};

class InDataFromSettings : public HeadlessHostTest, public ::testing::WithParamInterface<InDataCase> {};

TEST_P(InDataFromSettings, CarryEveryField) {
  const InDataCase& c = GetParam();
  // Input and output differ in size, origin and extent hint, so each field below shows which of
  // the two worlds it was taken from.
  World input(PixelDepth::Eight, 101, 50, WorldOptions{0, 3, 4, std::nullopt});
  World output(PixelDepth::Eight, 60, 40, WorldOptions{4, -7, 9, Rect{1, 2, 50, 30}});
  host.prepareRender(c.settings, &input, &output);
  const PF_InData& in = host.inData();
  const RenderSettings& s = c.settings;
  EXPECT_EQ(in.current_time, s.currentTime);
  EXPECT_EQ(in.time_step, s.timeStep);
  EXPECT_EQ(in.time_scale, s.timeScale);
  EXPECT_EQ(in.total_time, s.totalTime);
  EXPECT_EQ(in.downsample_x.num, s.downsampleX.num);
  EXPECT_EQ(in.downsample_x.den, s.downsampleX.den);
  EXPECT_EQ(in.downsample_y.num, s.downsampleY.num);
  EXPECT_EQ(in.downsample_y.den, s.downsampleY.den);
  EXPECT_EQ(in.pixel_aspect_ratio.num, s.pixelAspect.num);
  EXPECT_EQ(in.pixel_aspect_ratio.den, s.pixelAspect.den);
  EXPECT_EQ(in.quality, s.quality);
  EXPECT_EQ(in.field, s.field);
  // in_data carries the full layer size, which is the input's size divided by the downsample
  // factor unless the settings give a size.
  EXPECT_EQ(in.width, c.expectedWidth);
  EXPECT_EQ(in.height, c.expectedHeight);
  // The extent hint and the origin come from the output world.
  EXPECT_EQ(Rect::from(in.extent_hint), (Rect{1, 2, 50, 30}));
  EXPECT_EQ(in.output_origin_x, -7);
  EXPECT_EQ(in.output_origin_y, 9);
  EXPECT_EQ(in.effect_ref, host.context().effectRef());
  EXPECT_NE(in.utils, nullptr);
  EXPECT_EQ(in.version.major, 13);
  // A thread count below 1 is raised to 1.
  EXPECT_EQ(host.context().iterationThreads, std::max(1, s.iterationThreads));
  EXPECT_EQ(host.context().session.layerWidth, c.expectedWidth);
  EXPECT_EQ(host.context().session.pixelAspect.num, s.pixelAspect.num);

  const PF_RenderRequest& req = host.preRenderExtra()->input->output_request;
  // Without a request in the settings the whole input is asked for: origin (3, 4) plus 101 x 50
  // gives {3, 4, 104, 54}.
  EXPECT_EQ(Rect::from(req.rect), s.request.value_or(Rect{3, 4, 104, 54}));
  EXPECT_EQ(req.field, s.field);
  EXPECT_EQ(req.channel_mask, s.channelMask);
  EXPECT_EQ(req.preserve_rgb_of_zero_alpha != 0, s.preserveRgbOfZeroAlpha);
  // Both smart-render commands must get the same request, byte for byte.
  EXPECT_EQ(std::memcmp(&req, &host.smartRenderExtra()->input->output_request, sizeof req), 0);
  EXPECT_EQ(host.preRenderExtra()->input->bitdepth, 8);
  EXPECT_NE(host.preRenderExtra()->cb->checkout_layer, nullptr);
  EXPECT_NE(host.smartRenderExtra()->cb->checkout_output, nullptr);
}

// Lets a case in the list below change a few settings within one expression and keep the defaults
// for the rest.
RenderSettings settingsWith(std::function<void(RenderSettings&)> change) {
  RenderSettings s;
  change(s);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, InDataFromSettings,
    ::testing::Values(InDataCase{"defaults", RenderSettings{}, 101, 50},
                      InDataCase{"half", settingsWith([](RenderSettings& s) {
                                   // The factors differ per axis, so a swap would show: 101 * 2 =
                                   // 202 and 50 * 4 = 200.
                                   s.downsampleX = {1, 2};
                                   s.downsampleY = {1, 4};
                                   s.currentTime = 45;
                                   s.timeStep = 2;
                                   s.timeScale = 24;
                                   s.totalTime = 480;
                                   s.quality = PF_Quality_LO;
                                   s.field = PF_Field_UPPER;
                                   s.iterationThreads = 3;
                                 }), 202, 200},
                      InDataCase{"two thirds, rounded", settingsWith([](RenderSettings& s) {
                                   // 101 * 3 / 2 is 151.5, which rounds up to 152; 50 * 3 / 2 is
                                   // exactly 75.
                                   s.downsampleX = {2, 3};
                                   s.downsampleY = {2, 3};
                                   s.pixelAspect = {10, 11};
                                   s.request = Rect{-4, 0, 20, 10};
                                   s.channelMask = PF_ChannelMask_ALPHA;
                                   s.preserveRgbOfZeroAlpha = true;
                                   // Meets the lower limit: the context must end up with one
                                   // thread.
                                   s.iterationThreads = 0;
                                 }), 152, 75},
                      InDataCase{"given layer size", settingsWith([](RenderSettings& s) {
                                   s.downsampleX = {1, 2};
                                   // A size given in the settings wins over the one worked out
                                   // from downsampling, which would have been 202 x 50.
                                   s.layerWidth = 1920;
                                   s.layerHeight = 1080;
                                 }), 1920, 1080}),
    [](const ::testing::TestParamInfo<InDataCase>& info) {
      // GoogleTest does not accept spaces or commas in parameter names, so they become
      // underscores: "two thirds, rounded" turns into two_thirds__rounded. The cast is needed
      // because isalnum is undefined for negative char values.
      std::string name = info.param.label;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(HeadlessHostTest, LegacyRenderHandsTheInputAndParametersAtTheRenderTime) {
  // This script only declares the sliders. The host keeps them when the script is replaced for the
  // render itself.
  gScript = declaringSliders(2);
  ASSERT_EQ(host.paramsSetup().declared, 2);
  // Slider 2 runs from 0 to 30 between its keys, so its value depends on the render time, while
  // slider 1 keeps its default of 10.
  host.params().setKeyframes(2, {{0.0, 0}, {1.0, 30}});

  World input(PixelDepth::Float, 7, 5, WorldOptions{16, 2, -3, Rect{1, 1, 6, 4}});
  struct Seen {
    PF_Cmd cmd = -1;
    const void* layerData = nullptr;
    PF_ParamType layerType = -1;
    PF_Fixed first = 0, second = 0;
    PF_LayerDef output{};
    A_long numParams = 0;
  } seen;
  gScript = [&](PF_Cmd cmd, PF_InData* in, PF_OutData*, PF_ParamDef** params, PF_LayerDef* output, void*) {
    seen.cmd = cmd;
    seen.layerData = params[0]->u.ld.data;
    seen.layerType = params[0]->param_type;
    seen.first = params[1]->u.fd.value;
    seen.second = params[2]->u.fd.value;
    // Copies the record because the pointer belongs to the call; the fields are compared after it
    // has returned.
    seen.output = *output;
    seen.numParams = in->num_params;
    // Marks the first pixel so that the world in the answer can be shown to be the one the entry
    // point wrote to.
    reinterpret_cast<PF_PixelFloat*>(output->data)[0] = PF_PixelFloat{1, 2, 3, 4};
    return PF_Err(3);
  };
  RenderSettings settings;
  settings.currentTime = 10;
  const LegacyRenderAnswer answer = host.legacyRender(input, settings);
  EXPECT_EQ(answer.error, 3);
  EXPECT_EQ(seen.cmd, PF_Cmd_RENDER);
  EXPECT_EQ(seen.layerData, input.record()->data);
  EXPECT_EQ(seen.layerType, PF_Param_LAYER);
  // Both sliders read 10, but for different reasons: this one is at its default, the next is
  // interpolated.
  EXPECT_EQ(seen.first, 10 << 16);
  EXPECT_EQ(seen.second, 10 << 16);  // a third of the way to 30
  EXPECT_EQ(seen.numParams, 3);
  // The host makes the output itself and gives it the input's size, origin, extent hint and depth.
  EXPECT_EQ(seen.output.width, 7);
  EXPECT_EQ(seen.output.height, 5);
  EXPECT_EQ(seen.output.origin_x, 2);
  EXPECT_EQ(seen.output.origin_y, -3);
  EXPECT_EQ(Rect::from(seen.output.extent_hint), (Rect{1, 1, 6, 4}));
  EXPECT_EQ(depthOfWorld(&seen.output), PixelDepth::Float);
  // The output is returned although the command ended with error 3.
  EXPECT_EQ(answer.output.depth(), PixelDepth::Float);
  EXPECT_EQ(answer.output.pixelFloat(0, 0).blue, 4.0f);
}

// --- Smart rendering ----------------------------------------------------------------------

// Plays the two smart-render commands the way an effect that needs its whole layer does, and
// marks every output pixel with its position.
struct SmartScript {
  std::vector<LoggedCall> unused;
  PF_LRect maxRect{};
  PF_Err pixelsErr = -1, outputErr = -1;
  PF_EffectWorld* in = nullptr;
  PF_LayerDef outSeen{};
  A_short bitdepth = 0;

  // The script captures this, so the SmartScript must stay alive, and in place, while gScript can
  // still be called.
  EntryScript script() {
    return [this](PF_Cmd cmd, PF_InData* in_data, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void* extra) -> PF_Err {
      if (cmd == PF_Cmd_SMART_PRE_RENDER) {
        auto* pre = static_cast<PF_PreRenderExtra*>(extra);
        bitdepth = pre->input->bitdepth;
        PF_RenderRequest req = pre->input->output_request;
        // The first checkout asks for a single pixel only to learn max_result_rect, which reports
        // the whole layer whatever the request.
        req.rect = PF_LRect{0, 0, 1, 1};
        PF_CheckoutResult result{};
        if (PF_Err err = pre->cb->checkout_layer(in_data->effect_ref, 0, 9999, &req, in_data->current_time,
                                                 in_data->time_step, in_data->time_scale, &result)) {
          return err;
        }
        // The second checkout asks for that whole rectangle under id 0, the id whose pixels are
        // fetched in the render command. Asking for less would yield a view and not the input's
        // record.
        maxRect = req.rect = result.max_result_rect;
        if (PF_Err err = pre->cb->checkout_layer(in_data->effect_ref, 0, 0, &req, in_data->current_time,
                                                 in_data->time_step, in_data->time_scale, &result)) {
          return err;
        }
        pre->output->max_result_rect = maxRect;
        // The effect reads its whole layer but promises only the requested part of it, and the
        // host sizes the output from this answer.
        pre->output->result_rect = intersect(Rect::from(pre->input->output_request.rect), Rect::from(maxRect)).toLRect();
        return PF_Err_NONE;
      }
      if (cmd == PF_Cmd_SMART_RENDER) {
        auto* smart = static_cast<PF_SmartRenderExtra*>(extra);
        PF_EffectWorld* out = nullptr;
        pixelsErr = smart->cb->checkout_layer_pixels(in_data->effect_ref, 0, &in);
        outputErr = smart->cb->checkout_output(in_data->effect_ref, &out);
        // With no output world there is nothing to mark. The two callback results are kept in
        // members for the test and do not become the command's result.
        if (out == nullptr) return PF_Err_NONE;
        outSeen = *out;
        for (A_long y = 0; y < out->height; ++y) {
          // Rows are stepped in bytes because rowbytes may include padding. They are written as
          // 8-bit pixels, so a test that uses this script must give it an 8-bit output or an empty
          // one.
          auto* row = reinterpret_cast<PF_Pixel*>(reinterpret_cast<char*>(out->data) + y * out->rowbytes);
          for (A_long x = 0; x < out->width; ++x) row[x] = PF_Pixel{255, A_u_char(x), A_u_char(y), 9};
        }
      }
      return PF_Err_NONE;
    };
  }
};

TEST_F(HeadlessHostTest, SmartRenderMakesTheOutputForTheAnsweredRectangle) {
  SmartScript fake;
  gScript = fake.script();
  World input(PixelDepth::Eight, 40, 30, WorldOptions{0, 5, 6, std::nullopt});
  RenderSettings settings;
  // The request reaches below the input, which covers (5, 6, 45, 36). The overlap (10, 10, 30, 36)
  // gives the 20 x 26 output expected below.
  settings.request = Rect{10, 10, 30, 50};
  const SmartRenderAnswer answer = host.smartRender(input, settings);
  EXPECT_EQ(answer.error, PF_Err_NONE);
  EXPECT_TRUE(answer.rendered);
  EXPECT_EQ(gCommands, (std::vector<PF_Cmd>{PF_Cmd_SMART_PRE_RENDER, PF_Cmd_SMART_RENDER}));
  EXPECT_EQ(Rect::from(fake.maxRect), (Rect{5, 6, 45, 36}));
  EXPECT_EQ(Rect::from(answer.preRender.result_rect), (Rect{10, 10, 30, 36}));
  EXPECT_EQ(fake.pixelsErr, PF_Err_NONE);
  EXPECT_EQ(fake.in, input.record());
  EXPECT_EQ(fake.outputErr, PF_Err_NONE);
  EXPECT_EQ(fake.outSeen.width, 20);
  EXPECT_EQ(fake.outSeen.height, 26);
  EXPECT_EQ(fake.outSeen.origin_x, 10);
  EXPECT_EQ(fake.outSeen.origin_y, 10);
  // The extent hint counts from the output's own corner; the corner's place in the layer is in its
  // origin.
  EXPECT_EQ(Rect::from(fake.outSeen.extent_hint), (Rect{0, 0, 20, 26}));
  ASSERT_EQ(answer.output.width(), 20);
  ASSERT_EQ(answer.output.height(), 26);
  EXPECT_EQ(answer.output.record()->origin_x, 10);
  // The last pixel, which the script marked with its column 19 and row 25.
  EXPECT_EQ(answer.output.pixel8(19, 25).red, 19);
  EXPECT_EQ(answer.output.pixel8(19, 25).green, 25);
  // Updated from the pre-render answer, since the output's position is not known before it.
  EXPECT_EQ(host.inData().output_origin_x, 10);
  EXPECT_EQ(host.inData().output_origin_y, 10);

  const auto checkouts = host.log().callsTo("checkout_layer");
  ASSERT_EQ(checkouts.size(), 2u);
  EXPECT_EQ(checkouts[0].integer("checkout_id"), 9999);
  EXPECT_EQ(checkouts[1].rect("rect"), (Rect{5, 6, 45, 36}));
}

TEST_F(HeadlessHostTest, SmartRenderReportsTheDepthAndSendsEmptyResultsOn) {
  for (PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
    SmartScript fake;
    gScript = fake.script();
    // Cleared for each depth so that the size checked at the end counts this round's commands
    // alone.
    gCommands.clear();
    World input(depth, 8, 8);
    RenderSettings settings;
    settings.request = Rect{20, 0, 30, 8};  // beside the layer: nothing to render
    const SmartRenderAnswer answer = host.smartRender(input, settings);
    EXPECT_EQ(fake.bitdepth, bitDepthOf(depth));
    EXPECT_TRUE(Rect::from(answer.preRender.result_rect).empty());
    // An empty result does not end the sequence: the render command is still sent, with a 0 x 0
    // world of the input's depth.
    EXPECT_TRUE(answer.rendered);
    EXPECT_EQ(answer.output.width(), 0);
    EXPECT_EQ(answer.output.height(), 0);
    EXPECT_EQ(answer.output.depth(), depth);
    EXPECT_EQ(gCommands.size(), 2u);
  }
}

TEST_F(HeadlessHostTest, SmartRenderStopsAfterAFailedPreRender) {
  SmartScript fake;
  gScript = fake.script();
  // Makes the script's first checkout fail. It returns 41 from the pre-render command, and the
  // host then sends no render command.
  host.faults().failCheckoutLayer(9999, 41);
  World input(PixelDepth::Eight, 8, 8);
  const SmartRenderAnswer answer = host.smartRender(input);
  EXPECT_EQ(answer.error, 41);
  EXPECT_FALSE(answer.rendered);
  EXPECT_EQ(gCommands, (std::vector<PF_Cmd>{PF_Cmd_SMART_PRE_RENDER}));

  World output(PixelDepth::Eight, 8, 8);
  PF_PreRenderOutput preAnswer{};
  gCommands.clear();
  // The form that renders into a given world returns the error itself and stops at the same point;
  // the fault is still set.
  EXPECT_EQ(host.smartRender(input, output, {}, &preAnswer), 41);
  EXPECT_EQ(gCommands.size(), 1u);
}

TEST_F(HeadlessHostTest, SmartRenderIntoAGivenWorld) {
  SmartScript fake;
  gScript = fake.script();
  World input(PixelDepth::Sixteen, 12, 10);
  // Smaller than the result, of another depth and with padded rows, to show that the host does not
  // replace or resize a world it is given. Its 8-bit depth is also what the script's writes need.
  World output(PixelDepth::Eight, 4, 3, WorldOptions{4, 0, 0, std::nullopt});
  PF_PreRenderOutput preAnswer{};
  EXPECT_EQ(host.smartRender(input, output, {}, &preAnswer), PF_Err_NONE);
  // Default settings ask for the whole input, so both rectangles are its full 12 x 10.
  EXPECT_EQ(Rect::from(preAnswer.result_rect), (Rect{0, 0, 12, 10}));
  EXPECT_EQ(Rect::from(preAnswer.max_result_rect), (Rect{0, 0, 12, 10}));
  // checkout_output handed out the given world as it is, whatever its size.
  EXPECT_EQ(fake.outSeen.width, 4);
  EXPECT_EQ(output.pixel8(3, 2).red, 3);
  // The script stepped by rowbytes and wrote only 4 pixels per row, so the 4 padding bytes after
  // them must be unchanged.
  EXPECT_TRUE(output.paddingUntouched());
}

TEST_F(HeadlessHostTest, CallMainEntryPassesExactlyWhatItIsGiven) {
  PF_InData in{};
  PF_OutData out{};
  PF_ParamDef* params[] = {nullptr};
  PF_LayerDef world{};
  int extra = 0;
  bool matched = false;
  gScript = [&](PF_Cmd cmd, PF_InData* i, PF_OutData* o, PF_ParamDef** p, PF_LayerDef* w, void* e) {
    // Compares addresses, not contents: the host has to pass on these very records and not copies
    // of them.
    matched = cmd == 77 && i == &in && o == &out && p == params && w == &world && e == &extra;
    return PF_Err(12);
  };
  EXPECT_EQ(host.callMainEntry(77, &in, &out, params, &world, &extra), 12);
  EXPECT_TRUE(matched);
  gScript = [&](PF_Cmd, PF_InData* i, PF_OutData* o, PF_ParamDef**, PF_LayerDef*, void*) {
    matched = i == &host.inData() && o == &host.outData();
    return PF_Err_NONE;
  };
  // With the other arguments left out, the host's own input and output records are passed.
  host.callMainEntry(2);
  EXPECT_TRUE(matched);
}


// --- Several hosts at once -------------------------------------------------------------------

// Declares one slider; for About, takes and gives back a suite many times and answers with the
// slider's value. Shares nothing between calls, so hosts on different threads stay apart.
PF_Err independentEntry(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef*[], PF_LayerDef*, void*) {
  // Returns before the suite loop, so setup adds nothing to the suite counts that the test
  // compares.
  if (cmd == PF_Cmd_PARAMS_SETUP) {
    PF_ParamDef def = testing::fixedSlider(0);
    return in->inter.add_param(in->effect_ref, -1, &def);
  }
  for (int i = 0; i < 50; ++i) {
    const void* table = nullptr;
    // An early return leaves return_msg without the slider's value, so a failed acquire shows up
    // in the text as well as in the counts.
    if (in->pica_basicP->AcquireSuite(kPFSampling8Suite, 1, &table) != kSPNoError || table == nullptr) return 1;
    in->pica_basicP->ReleaseSuite(kPFSampling8Suite, 1);
  }
  PF_ParamDef value{};
  in->inter.checkout_param(in->effect_ref, 1, in->current_time, in->time_step, in->time_scale, &value);
  in->inter.checkin_param(in->effect_ref, &value);
  // The slider's value is 16.16 fixed point; the shift keeps the whole part, so 10 << 16 prints as
  // "10".
  std::snprintf(out->return_msg, sizeof out->return_msg, "%d", value.u.fd.value >> 16);
  return PF_Err_NONE;
}

TEST(HeadlessHostThreads, HostsOnDifferentThreadsKeepTheirOwnState) {
  constexpr int kHosts = 4;
  // Sized before the threads start, so that each one writes to its own element without a lock and
  // no vector is reallocated meanwhile.
  std::vector<std::string> texts(kHosts);
  std::vector<SuiteUsage> usage(kHosts);
  std::vector<std::thread> threads;
  for (int h = 0; h < kHosts; ++h) {
    // h is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([h, &texts, &usage] {
      HeadlessHost host(independentEntry);
      host.paramsSetup();
      // A different value per host, 10 to 40, so that a value read from another thread's host
      // would be noticed.
      host.params().setValue(1, 10 * (h + 1));
      for (int round = 0; round < 20; ++round) texts[size_t(h)] = host.about().text;
      // Copied out because the host is destroyed when its thread ends.
      usage[size_t(h)] = host.suites().usage(kPFSampling8Suite, 1);
    });
  }
  // The results may be read only after all threads have been joined.
  for (auto& t : threads) t.join();
  for (int h = 0; h < kHosts; ++h) {
    EXPECT_EQ(texts[size_t(h)], std::to_string(10 * (h + 1)));
    // 20 About calls with 50 acquires each make 1000 grants per host; a count shared between hosts
    // would come out higher.
    EXPECT_EQ(usage[size_t(h)].grants, 20 * 50);
    EXPECT_EQ(usage[size_t(h)].releases, 20 * 50);
  }
}

}  // namespace
}  // namespace tesselon::headless
