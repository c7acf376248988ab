#pragma once
// The headless host: one effect instance driven through its entry point, with the host's
// records, callbacks and suites behind it. Many HeadlessHosts may exist and render at the
// same time on different threads; one HeadlessHost is driven by one thread at a time (its
// iterators run their own worker threads).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless_host/state/call_log.h"
#include "headless_host/state/fault_injection.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/parameter_store.h"
#include "headless_host/driver/render_settings.h"
#include "headless_host/callbacks/suite_registry.h"
#include "headless_host/state/world.h"
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

struct AboutAnswer {
  PF_Err error = PF_Err_NONE;
  std::string text;  // out_data->return_msg up to its first NUL (at most 256 bytes)
};

struct GlobalSetupAnswer {
  PF_Err error = PF_Err_NONE;
  A_u_long version = 0;  // my_version
  PF_OutFlags outFlags = 0;
  PF_OutFlags2 outFlags2 = 0;
};

struct ParamsSetupAnswer {
  PF_Err error = PF_Err_NONE;
  A_long numParams = 0;  // out_data->num_params as the plug-in left it
  int declared = 0;      // parameters the store now holds
};

struct SmartRenderAnswer {
  PF_Err error = PF_Err_NONE;       // of the pre-render when it failed, else of the render
  bool rendered = false;             // command 24 was sent
  PF_PreRenderOutput preRender{};    // the plug-in's answer to command 23
  World output{PixelDepth::Eight, 0, 0};  // the world made for result_rect (0 x 0 when empty)
};

struct LegacyRenderAnswer {
  PF_Err error = PF_Err_NONE;
  World output{PixelDepth::Eight, 0, 0};
};

class HeadlessHost {
 public:
  // The entry point of a plug-in (from a PluginModule, or linked in); must outlive the host.
  explicit HeadlessHost(PF_EntryPointFunc entryPoint);
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Commands. Each clears out_data first (except where an initial value is given) and returns
  // the PF_Err of the command.
  AboutAnswer about(std::string_view initialReturnMsg = {});
  GlobalSetupAnswer globalSetup(PF_OutFlags initialOutFlags = 0, PF_OutFlags2 initialOutFlags2 = 0);
  ParamsSetupAnswer paramsSetup();  // forgets the earlier parameters first

  // PF_Cmd_SMART_PRE_RENDER (23), then, when it succeeded, PF_Cmd_SMART_RENDER (24) with an
  // output world made for the answered result_rect (origin at its left/top, extent_hint the
  // whole world; 0 x 0 when result_rect is empty), of the input's depth.
  SmartRenderAnswer smartRender(World& input, const RenderSettings& settings = {});
  // The same with a given output world, which checkout_output hands out as it is.
  PF_Err smartRender(World& input, World& output, const RenderSettings& settings = {},
                     PF_PreRenderOutput* preRenderAnswer = nullptr);
  // PF_Cmd_RENDER (11): params[0] holds the input layer, output a world of the input's size and
  // depth (origin and extent_hint as the input's), or the given one.
  LegacyRenderAnswer legacyRender(World& input, const RenderSettings& settings = {});
  PF_Err legacyRender(World& input, World& output, const RenderSettings& settings = {});

  // Raw access for tests that build or alter records by hand.
  // prepareRender fills in_data from the settings and the input layer, builds the parameter
  // array at the settings' time and the two smart-render extras, and makes input/output the
  // worlds that the callbacks hand out (either may be null). It forgets earlier checkouts.
  void prepareRender(const RenderSettings& settings, World* input, World* output);
  PF_InData& inData();
  PF_OutData& outData();
  PF_ParamDef** paramArray();  // [0] = input layer, [1..N] = values at the prepared time
  PF_PreRenderExtra* preRenderExtra();
  PF_SmartRenderExtra* smartRenderExtra();
  // Calls the entry point with exactly these arguments, as the current host, as plug-in code.
  PF_Err callMainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** params,
                       PF_LayerDef* output, void* extra);
  // The same with the host's own in_data and out_data.
  PF_Err callMainEntry(PF_Cmd cmd, PF_ParamDef** params = nullptr, PF_LayerDef* output = nullptr,
                       void* extra = nullptr);

  // The parts tests read and steer.
  ParameterStore& params();
  CallLog& log();
  FaultInjection& faults();
  SuiteRegistry& suites();
  HostContext& context();
  void setIterationThreads(int threads);  // also set by prepareRender from the settings

 private:
  struct Records;
  void resetInData();
  void applySettings(const RenderSettings& settings, World* input, World* output);

  PF_EntryPointFunc entryPoint_;
  std::unique_ptr<HostContext> context_;
  std::unique_ptr<Records> records_;
};

}  // namespace tesselon::headless
