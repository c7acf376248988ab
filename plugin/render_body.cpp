// The three render bodies: one procedure, differing only in the depth's sampling suite,
// cut kernel and pixel iterator.
#include <cstdint>
#include <iterator>
#include <limits>

#include "engine/effect_parameters.h"
#include "engine/tile_geometry.h"
#include "engine/tile_kernels.h"
#include "plugin/engine_bridge.h"
#include "plugin/suite_cache.h"
#include "plugin/param_indices.h"
#include "plugin/param_reading.h"
#include "plugin/render_context.h"
#include "plugin/render_inputs.h"

namespace tesselon {
namespace {

// The float pixel iterator, in the shape of the host's iterate callbacks: acquires
// "PF iterateFloat Suite" around this one iteration only, and releases it again, also when the
// acquisition fails (missing-suite error).
PF_Err iterateFloatPixels(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                          const PF_Rect* area, void* refcon, PF_IteratePixelFloatFunc pix_fn,
                          PF_EffectWorld* dst) {
  // This cache is local, so its destructor gives the suite back on return or on a throw; it has to
  // outlive the iterate call below, which runs through the suite's table.
  SuiteCache suites(in_data->pica_basicP);
  const PF_IterateFloatSuite1& iterator = suites.get<PF_IterateFloatSuite1>();
  return iterator.iterate(in_data, progress_base, progress_final, src, area, refcon, pix_fn, dst);
}

// The three Depth structs offer the same members, and the templates below pick them at compile
// time. A new depth needs a suite type, a pixel function type, sampler, cutKernel and iterate with
// these signatures.
struct Depth8 {
  using SamplingSuite = PF_Sampling8Suite1;
  using PixelFn = PF_IteratePixel8Func;
  static SampleFn sampler(const SamplingSuite& suite) { return toSampleFn(suite.area_sample); }
  static PixelFn cutKernel() { return toHostPixelFn(&cutTileKernel8); }
  static PF_Err iterate(PF_InData* in, A_long progressFinal, const PF_Rect* area, void* refcon, PixelFn fn,
                        PF_EffectWorld* dst) {
    // No source world is passed: the kernel gets what it needs to sample the input from the record
    // behind refcon, and the iterator only walks the output's pixels.
    return in->utils->iterate(in, 0, progressFinal, nullptr, area, refcon, fn, dst);
  }
};

struct Depth16 {
  using SamplingSuite = PF_Sampling16Suite1;
  using PixelFn = PF_IteratePixel16Func;
  static SampleFn sampler(const SamplingSuite& suite) { return toSampleFn(suite.area_sample16); }
  static PixelFn cutKernel() { return toHostPixelFn(&cutTileKernel16); }
  static PF_Err iterate(PF_InData* in, A_long progressFinal, const PF_Rect* area, void* refcon, PixelFn fn,
                        PF_EffectWorld* dst) {
    return in->utils->iterate16(in, 0, progressFinal, nullptr, area, refcon, fn, dst);
  }
};

// Unlike the other two depths, whose iterators are fields of in->utils, this one has to acquire
// its iterator and can therefore end in the missing-suite error.
struct DepthFloat {
  using SamplingSuite = PF_SamplingFloatSuite1;
  using PixelFn = PF_IteratePixelFloatFunc;
  static SampleFn sampler(const SamplingSuite& suite) { return toSampleFn(suite.area_sample_float); }
  static PixelFn cutKernel() { return toHostPixelFn(&cutTileKernelFloat); }
  static PF_Err iterate(PF_InData* in, A_long progressFinal, const PF_Rect* area, void* refcon, PixelFn fn,
                        PF_EffectWorld* dst) {
    return iterateFloatPixels(in, 0, progressFinal, nullptr, area, refcon, fn, dst);
  }
};

// The order in which a render reads the parameters: the sliders and the angle first, Rotation
// before Tile Size, then the checkbox. Every parameter of the table is read exactly once.
constexpr EffectParameterId kReadOrder[] = {EffectParameterId::HorizontalScale, EffectParameterId::VerticalScale,
                                            EffectParameterId::Rotation, EffectParameterId::TileSize,
                                            EffectParameterId::CutTiles};

// With equal lengths and every table id found exactly once, the list has no room for a duplicate
// or a foreign id. Repeating TileSize in place of CutTiles, for instance, would give counts of 2
// and 0 and stop the build.
constexpr bool readsEveryParameterOnce() {
  if (std::size(kReadOrder) != kEffectParameters.size()) return false;
  for (const EffectParameter& p : kEffectParameters) {
    int reads = 0;
    for (const EffectParameterId id : kReadOrder) reads += id == p.id ? 1 : 0;
    if (reads != 1) return false;
  }
  return true;
}
static_assert(readsEveryParameterOnce());

// The parameters at the render's time.
EffectValues readEffectValues(PF_InData* in) {
  const A_long time = in->current_time;
  const A_long step = in->time_step;
  const A_u_long scale = in->time_scale;
  EffectValues values;
  for (const EffectParameterId id : kReadOrder) {
    const PF_ParamIndex index = paramIndexOf(id);
    // The checkbox must not go through the 16.16 conversion: its raw 1 would come out as 1/65536,
    // about 0.000015, instead of 1.0.
    const double value = effectParameter(id).kind == EffectParameterKind::Checkbox
                             ? (readParamFlag(in, index, time, step, scale) ? 1.0 : 0.0)
                             : readParamValue(in, index, time, step, scale);
    setEffectValue(values, id, value);
  }
  return values;
}

// Dereferences both worlds, so inputWorld and outputWorld must be set before a render body runs. A
// non-null smartExtra is what marks the render as a smart one.
TileRenderInputs gatherInputs(const RenderContext& ctx) {
  return renderInputsOf(*ctx.inData, *ctx.inputWorld, *ctx.outputWorld, readEffectValues(ctx.inData),
                        ctx.smartExtra != nullptr, ctx.highQuality);
}

// a + b, held at the int32 limits: a rectangle moved by far-apart origins must not wrap.
A_long shifted(A_long a, int32_t b) {
  // Widening a before the addition keeps the sum exact: 2147483647 + 1 gives 2147483648, which is
  // then held at 2147483647. Added as 32-bit numbers it would be a signed overflow, which is
  // undefined.
  const int64_t sum = int64_t{a} + b;
  if (sum > std::numeric_limits<A_long>::max()) return std::numeric_limits<A_long>::max();
  if (sum < std::numeric_limits<A_long>::min()) return std::numeric_limits<A_long>::min();
  return static_cast<A_long>(sum);
}

// The destination is the output's extent hint and the source is the same rectangle moved by the
// plan's offset: columns 0 to 100 with copyOffsetX 20 read input columns 20 to 120. The source is
// a separate copy, so shifting it leaves the output world's own hint unchanged.
PF_Err copyInput(const RenderContext& ctx, const TileRenderPlan& plan) {
  PF_Rect& destination = ctx.outputWorld->extent_hint;
  PF_Rect source = destination;
  source.left = shifted(source.left, plan.copyOffsetX);
  source.right = shifted(source.right, plan.copyOffsetX);
  source.top = shifted(source.top, plan.copyOffsetY);
  source.bottom = shifted(source.bottom, plan.copyOffsetY);
  return ctx.inData->utils->copy(ctx.inData->effect_ref, ctx.inputWorld, ctx.outputWorld, &source, &destination);
}

template <class Depth>
PF_Err mapTiles(RenderContext& ctx, TileRenderPlan& plan) {
  // Acquired through the context's cache, not a local one, so the suite is still held while the
  // iteration below calls its sampling function.
  const typename Depth::SamplingSuite& sampling = ctx.suites.get<typename Depth::SamplingSuite>();
  // Must be set before the record goes to the iterator, since planning leaves the sampler unset.
  plan.record.sampleFn = Depth::sampler(sampling);
  // Cutting has a kernel for each depth, whereas plainTileKernel serves all three and is only
  // converted to the depth's pixel function type.
  const typename Depth::PixelFn kernel = plan.kernel == TileKernel::Cut
                                             ? Depth::cutKernel()
                                             : toHostPixelFn<typename Depth::PixelFn>(&plainTileKernel);
  const PF_Rect* area = &ctx.outputWorld->extent_hint;
  // Progress is counted in rows of the area: a hint from row 10 to row 250 gives 240.
  const A_long progressFinal = area->bottom - area->top;
  return Depth::iterate(ctx.inData, progressFinal, area, &plan.record, kernel, ctx.outputWorld);
}

// Reads the parameters and geometry, lets the engine choose a mode, then carries that mode out.
// Only MapTiles depends on Depth and needs the sampling suite, so clearing and copying still work
// when that suite is missing. The plan lives in this frame because the iterator is given the
// address of its record.
template <class Depth>
PF_Err renderTiles(RenderContext& ctx) {
  const PF_ANSICallbacks& ansi = ctx.inData->utils->ansi;
  const MathFunctions maths{ansi.cos, ansi.sin, ansi.sqrt};
  TileRenderPlan plan = planTileRender(gatherInputs(ctx), maths);
  switch (plan.mode) {
    case TileRenderMode::ClearOutput:
      // The null colour stands for transparent black and the null rectangle for the whole world.
      return ctx.inData->utils->fill(ctx.inData->effect_ref, nullptr, nullptr, ctx.outputWorld);
    case TileRenderMode::CopyInput:
      return copyInput(ctx, plan);
    case TileRenderMode::MapTiles:
      return mapTiles<Depth>(ctx, plan);
  }
  return PF_Err_BAD_CALLBACK_PARAM;  // not reached: the plan has one of the three modes
}

}  // namespace

// These three do not check the output's format themselves; renderByDepth selects the one that
// matches. Calling another would run a kernel and iterator made for a different pixel size.
PF_Err RenderContext::renderDepth8() { return renderTiles<Depth8>(*this); }
PF_Err RenderContext::renderDepth16() { return renderTiles<Depth16>(*this); }
PF_Err RenderContext::renderDepthFloat() { return renderTiles<DepthFloat>(*this); }

}  // namespace tesselon
