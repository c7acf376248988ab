// The HeadlessHost driver: builds the host's records for each command, calls the plug-in's
// entry point as the thread's current host, and hands back what the plug-in answered.
#include "headless_host/driver/headless_host.h"

#include <cmath>
#include <cstring>

#include "headless_host/state/host_code_marker.h"
#include "headless_host/callbacks/suite_tables.h"

namespace tesselon::headless {
namespace {

// The interface version this host reports (major, minor) and its application code 'FXTC'.
constexpr PF_SpecVersion kHostSpecVersion{13, 28};
constexpr A_long kHostApplicationId = 0x46585443;

// size × den / num, rounded to nearest: a full-resolution size from a downsampled one.
int32_t fullResolution(int32_t size, const PF_RationalScale& downsample) {
  // An unusable scale leaves the size as it is and keeps the division below from dividing by zero.
  if (downsample.num <= 0 || downsample.den == 0) return size;
  // At a scale of 1/2, 500 becomes 500 × 2 / 1 = 1000; at 2/3, 101 becomes 151.5, which lround
  // takes to 152.
  const double full = double(size) * double(downsample.den) / double(downsample.num);
  // Saturating first keeps the rounding and the conversion to int32_t within range.
  if (full >= double(INT32_MAX)) return INT32_MAX;
  return int32_t(std::lround(full));
}

// An explicit request wins, then the input's whole layer; with neither, the rectangle stays all
// zero.
PF_RenderRequest requestFrom(const RenderSettings& settings, const World* input) {
  PF_RenderRequest req{};
  if (settings.request) {
    req.rect = settings.request->toLRect();
  } else if (input != nullptr) {
    req.rect = input->layerBounds().toLRect();
  }
  req.field = settings.field;
  req.channel_mask = settings.channelMask;
  req.preserve_rgb_of_zero_alpha = settings.preserveRgbOfZeroAlpha ? 1 : 0;
  return req;
}

}  // namespace

// The storage behind the pointers passed to the plug-in. The records point at one another, so they
// must stay at a fixed address, which the heap allocation owned by HeadlessHost provides.
struct HeadlessHost::Records {
  PF_InData inData{};
  PF_OutData outData{};
  PF_UtilCallbacks utils{};

  PF_ParamDef layerParam{};
  std::vector<PF_ParamDef> values;       // parameters 1..N at the prepared time
  std::vector<PF_ParamDef*> paramArray;  // [0] layer, [1..N] values, then a null

  PF_PreRenderInput preRenderInput{};
  PF_PreRenderOutput preRenderOutput{};
  PF_PreRenderCallbacks preRenderCallbacks{};
  PF_PreRenderExtra preRenderExtra{};
  PF_SmartRenderInput smartRenderInput{};
  PF_SmartRenderCallbacks smartRenderCallbacks{};
  PF_SmartRenderExtra smartRenderExtra{};

  // Must run again whenever values changes size, as the vector may move its elements and leave the
  // old pointers dangling. Two values give four entries: the layer, both values and the closing
  // null.
  void linkParamArray() {
    paramArray.clear();
    paramArray.push_back(&layerParam);
    for (PF_ParamDef& v : values) paramArray.push_back(&v);
    paramArray.push_back(nullptr);
  }
};

HeadlessHost::HeadlessHost(PF_EntryPointFunc entryPoint)
    : entryPoint_(entryPoint), context_(std::make_unique<HostContext>()), records_(std::make_unique<Records>()) {
  // The utility table is filled once here; resetInData only points inData at it. Both context_ and
  // records_ must exist before resetInData runs.
  HostCodeScope hostCode;
  records_->utils = makeUtilCallbacks();
  records_->layerParam.param_type = PF_Param_LAYER;
  records_->linkParamArray();
  resetInData();
}

// Defined here because destroying records_ needs the complete Records type, which this source file
// defines.
HeadlessHost::~HeadlessHost() = default;

// Rebuilds inData from defaults, discarding whatever a caller or the plug-in left in it. The
// commands below start with it, so changes made through inData() reach the plug-in only when
// callMainEntry is used directly. The withheld-suite control is read here too, so switching it
// takes effect at the next reset.
void HeadlessHost::resetInData() {
  PF_InData& in = records_->inData;
  in = PF_InData{};
  in.inter = makeInteractCallbacks();
  in.utils = &records_->utils;
  in.effect_ref = context_->effectRef();
  in.quality = PF_Quality_HI;
  in.version = kHostSpecVersion;
  in.appl_id = kHostApplicationId;
  // The input layer is parameter 0 and is not held in the parameter store, hence the extra one.
  in.num_params = context_->params.count() + 1;
  in.time_step = 1;
  in.local_time_step = 1;
  // 300 units at 30 per second make a ten-second layer.
  in.total_time = 300;
  in.time_scale = 30;
  in.field = PF_Field_FRAME;
  in.downsample_x = PF_RationalScale{1, 1};
  in.downsample_y = PF_RationalScale{1, 1};
  in.pixel_aspect_ratio = PF_RationalScale{1, 1};
  // The plug-in only reads the basic suite; the host's table is const.
  in.pica_basicP = context_->faults.basicSuiteWithheld() ? nullptr : const_cast<SPBasicSuite*>(&basicSuite());
}

AboutAnswer HeadlessHost::about(std::string_view initialReturnMsg) {
  HostCodeScope hostCode;
  resetInData();
  records_->outData = PF_OutData{};
  // One byte is kept back for the terminator; outData was just zeroed, so the copied text ends in
  // a null.
  const size_t n = std::min(initialReturnMsg.size(), sizeof records_->outData.return_msg - 1);
  if (n > 0) std::memcpy(records_->outData.return_msg, initialReturnMsg.data(), n);
  AboutAnswer answer;
  answer.error = callMainEntry(PF_Cmd_ABOUT, paramArray());
  const char* msg = records_->outData.return_msg;
  // The plug-in may fill the buffer without terminating it, so the search for the end is bounded
  // by the buffer's size.
  answer.text.assign(msg, strnlen(msg, sizeof records_->outData.return_msg));
  return answer;
}

GlobalSetupAnswer HeadlessHost::globalSetup(PF_OutFlags initialOutFlags, PF_OutFlags2 initialOutFlags2) {
  HostCodeScope hostCode;
  resetInData();
  records_->outData = PF_OutData{};
  // The caller's flags are in place before the call, so bits the plug-in does not touch come back
  // unchanged in the answer.
  records_->outData.out_flags = initialOutFlags;
  records_->outData.out_flags2 = initialOutFlags2;
  GlobalSetupAnswer answer;
  answer.error = callMainEntry(PF_Cmd_GLOBAL_SETUP, paramArray());
  answer.version = records_->outData.my_version;
  answer.outFlags = records_->outData.out_flags;
  answer.outFlags2 = records_->outData.out_flags2;
  return answer;
}

ParamsSetupAnswer HeadlessHost::paramsSetup() {
  HostCodeScope hostCode;
  // The store is emptied before the command so that declarations from an earlier setup do not mix
  // with the new ones; values and the pointer array have to shrink with it.
  context_->params.clear();
  records_->values.clear();
  records_->linkParamArray();
  resetInData();
  records_->inData.num_params = 1;  // only the input layer exists so far
  records_->outData = PF_OutData{};
  ParamsSetupAnswer answer;
  answer.error = callMainEntry(PF_Cmd_PARAMS_SETUP, paramArray());
  // The plug-in's own count and the number of stored parameters are returned separately. The
  // plug-in's count conventionally includes the input layer, so three declared parameters go with
  // a reported 4.
  answer.numParams = records_->outData.num_params;
  answer.declared = context_->params.count();
  return answer;
}

// Runs pre-render first and sizes the output from its answer, which is why the world cannot be
// created before the first call.
SmartRenderAnswer HeadlessHost::smartRender(World& input, const RenderSettings& settings) {
  HostCodeScope hostCode;
  SmartRenderAnswer answer;
  // An empty world of the input's depth stands in until the result rectangle is known, and is what
  // the caller gets when pre-render fails.
  answer.output = World(input.depth(), 0, 0);
  prepareRender(settings, &input, nullptr);
  answer.error = callMainEntry(PF_Cmd_SMART_PRE_RENDER, paramArray(), nullptr, preRenderExtra());
  answer.preRender = records_->preRenderOutput;
  if (answer.error != PF_Err_NONE) return answer;

  const Rect result = Rect::from(answer.preRender.result_rect);
  // A result rectangle from (10, 20) to (110, 70) makes a 100 by 50 world with its origin at (10,
  // 20). An empty one keeps the 0 by 0 world, and the render command is still sent.
  if (!result.empty()) {
    answer.output = World(input.depth(), int32_t(result.width()), int32_t(result.height()),
                          WorldOptions{0, result.left, result.top, std::nullopt});
  }
  // checkout_output reads the world from the session, so it must be set before the render command.
  context_->session.output = &answer.output;
  // prepareRender had no output and used the input's origin and extent hint; these now have to
  // describe the new world.
  records_->inData.output_origin_x = answer.output.record()->origin_x;
  records_->inData.output_origin_y = answer.output.record()->origin_y;
  records_->inData.extent_hint = answer.output.record()->extent_hint;
  // Clears what pre-render wrote, so that outData afterwards reflects the render command alone.
  records_->outData = PF_OutData{};
  answer.rendered = true;
  answer.error = callMainEntry(PF_Cmd_SMART_RENDER, paramArray(), nullptr, smartRenderExtra());
  context_->session.output = nullptr;  // the world moves with the answer
  return answer;
}

// Renders into the caller's world, whose size and origin are used as they are, whatever result
// rectangle pre-render returns.
PF_Err HeadlessHost::smartRender(World& input, World& output, const RenderSettings& settings,
                                 PF_PreRenderOutput* preRenderAnswer) {
  HostCodeScope hostCode;
  prepareRender(settings, &input, &output);
  PF_Err err = callMainEntry(PF_Cmd_SMART_PRE_RENDER, paramArray(), nullptr, preRenderExtra());
  // Copied before the error test, so the caller sees the pre-render answer even when the command
  // failed.
  if (preRenderAnswer != nullptr) *preRenderAnswer = records_->preRenderOutput;
  if (err != PF_Err_NONE) return err;
  records_->outData = PF_OutData{};
  return callMainEntry(PF_Cmd_SMART_RENDER, paramArray(), nullptr, smartRenderExtra());
}

LegacyRenderAnswer HeadlessHost::legacyRender(World& input, const RenderSettings& settings) {
  HostCodeScope hostCode;
  const PF_EffectWorld& in = *input.record();
  // The output mirrors the input's depth, size, origin and extent hint, as this command has no
  // pre-render step that could choose another rectangle.
  LegacyRenderAnswer answer{PF_Err_NONE,
                            World(input.depth(), input.width(), input.height(),
                                  WorldOptions{0, in.origin_x, in.origin_y, Rect::from(in.extent_hint)})};
  answer.error = legacyRender(input, answer.output, settings);
  context_->session.output = nullptr;  // the world moves with the answer
  return answer;
}

PF_Err HeadlessHost::legacyRender(World& input, World& output, const RenderSettings& settings) {
  HostCodeScope hostCode;
  prepareRender(settings, &input, &output);
  // The output travels as the entry point's own argument, while the input reaches the plug-in as
  // parameter 0, filled in by prepareRender.
  return callMainEntry(PF_Cmd_RENDER, paramArray(), output.record(), nullptr);
}

// The steps depend on their order: defaults first, then the settings over them, then the session's
// copies of the computed layer size, and finally the records that point at the results.
void HeadlessHost::prepareRender(const RenderSettings& settings, World* input, World* output) {
  HostCodeScope hostCode;
  resetInData();
  records_->outData = PF_OutData{};
  RenderSession& session = context_->session;
  // Starting from a fresh session forgets the checkouts and layer views of the previous render, so
  // an old checkout id is refused.
  session = RenderSession{};
  session.input = input;
  session.output = output;
  applySettings(settings, input, output);
  // Read back from inData because applySettings works out the size there; checkout_layer later
  // reports it as ref_width and ref_height.
  session.layerWidth = records_->inData.width;
  session.layerHeight = records_->inData.height;
  session.pixelAspect = settings.pixelAspect;

  // The parameter array at the render's time.
  Records& r = *records_;
  r.layerParam = PF_ParamDef{};
  r.layerParam.param_type = PF_Param_LAYER;
  // Copies the record, not the pixels: the layer parameter refers to the same pixel memory as the
  // input world.
  if (input != nullptr) r.layerParam.u.ld = *input->record();
  const int count = context_->params.count();
  r.values.assign(size_t(count), PF_ParamDef{});
  // Parameter i goes to values[i - 1], because index 0 belongs to the layer, which is kept apart.
  for (int i = 1; i <= count; ++i) {
    context_->params.valueAt(i, settings.currentTime, settings.timeStep, settings.timeScale, &r.values[size_t(i) - 1]);
  }
  r.linkParamArray();

  // The two smart-render extras: the same request in both, as the host sends it.
  const PF_RenderRequest request = requestFrom(settings, input);
  // Without an input there is no depth to take, so 8 bits is reported.
  const A_short bitdepth = input != nullptr ? bitDepthOf(input->depth()) : 8;
  r.preRenderInput = PF_PreRenderInput{};
  r.preRenderInput.output_request = request;
  r.preRenderInput.bitdepth = bitdepth;
  r.preRenderOutput = PF_PreRenderOutput{};
  r.preRenderCallbacks = makePreRenderCallbacks();
  r.preRenderExtra = PF_PreRenderExtra{&r.preRenderInput, &r.preRenderOutput, &r.preRenderCallbacks};
  r.smartRenderInput = PF_SmartRenderInput{};
  r.smartRenderInput.output_request = request;
  r.smartRenderInput.bitdepth = bitdepth;
  r.smartRenderCallbacks = makeSmartRenderCallbacks();
  r.smartRenderExtra = PF_SmartRenderExtra{&r.smartRenderInput, &r.smartRenderCallbacks};
}

void HeadlessHost::applySettings(const RenderSettings& settings, World* input, World* output) {
  PF_InData& in = records_->inData;
  in.current_time = settings.currentTime;
  in.time_step = settings.timeStep;
  in.local_time_step = settings.timeStep;
  in.time_scale = settings.timeScale;
  in.total_time = settings.totalTime;
  in.downsample_x = settings.downsampleX;
  in.downsample_y = settings.downsampleY;
  in.pixel_aspect_ratio = settings.pixelAspect;
  in.quality = settings.quality;
  in.field = settings.field;
  const int32_t inputWidth = input != nullptr ? input->width() : 0;
  const int32_t inputHeight = input != nullptr ? input->height() : 0;
  // A size given in the settings wins; otherwise it is derived from the input, so a 960 pixel wide
  // input at a scale of 1/2 reports a width of 1920.
  in.width = settings.layerWidth.value_or(fullResolution(inputWidth, settings.downsampleX));
  in.height = settings.layerHeight.value_or(fullResolution(inputHeight, settings.downsampleY));
  if (input != nullptr) {
    in.pre_effect_source_origin_x = input->record()->origin_x;
    in.pre_effect_source_origin_y = input->record()->origin_y;
  }
  // The allocating smartRender has no output at this point, so the input's geometry serves until
  // pre-render has answered.
  const World* target = output != nullptr ? output : input;
  if (target != nullptr) {
    in.extent_hint = target->record()->extent_hint;
    in.output_origin_x = target->record()->origin_x;
    in.output_origin_y = target->record()->origin_y;
  }
  // Applied on every render, so a count set directly through setIterationThreads lasts only until
  // the next one.
  setIterationThreads(settings.iterationThreads);
}

PF_InData& HeadlessHost::inData() { return records_->inData; }
PF_OutData& HeadlessHost::outData() { return records_->outData; }
// The pointer is good until linkParamArray next rebuilds the array, so fetch it again after
// preparing another command.
PF_ParamDef** HeadlessHost::paramArray() { return records_->paramArray.data(); }
PF_PreRenderExtra* HeadlessHost::preRenderExtra() { return &records_->preRenderExtra; }
PF_SmartRenderExtra* HeadlessHost::smartRenderExtra() { return &records_->smartRenderExtra; }

PF_Err HeadlessHost::callMainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** params,
                                   PF_LayerDef* output, void* extra) {
  // The basic suite and the pixel-format query receive no effect reference and find their host
  // through this scope, so calls into the plug-in have to pass through here. Both scopes end when
  // the entry point returns or throws.
  CurrentHostScope currentHost(context_.get());
  PluginCodeScope pluginCode;
  return entryPoint_(cmd, in_data, out_data, params, output, extra);
}

PF_Err HeadlessHost::callMainEntry(PF_Cmd cmd, PF_ParamDef** params, PF_LayerDef* output, void* extra) {
  return callMainEntry(cmd, &records_->inData, &records_->outData, params, output, extra);
}

ParameterStore& HeadlessHost::params() { return context_->params; }
CallLog& HeadlessHost::log() { return context_->log; }
FaultInjection& HeadlessHost::faults() { return context_->faults; }
SuiteRegistry& HeadlessHost::suites() { return context_->suites; }
HostContext& HeadlessHost::context() { return *context_; }
// Values below 1 become 1, so 0 or -3 means a single thread.
void HeadlessHost::setIterationThreads(int threads) { context_->iterationThreads = threads < 1 ? 1 : threads; }

}  // namespace tesselon::headless
