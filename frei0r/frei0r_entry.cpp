// The nine calls of the frei0r filter interface: the module's only exports. No exception leaves
// them; a call with a null instance or frame, or an index out of range, does nothing.
#include <new>

#include "frei0r/filter_explanations.h"
#include "frei0r/filter_instance.h"
#include "frei0r/filter_parameters.h"
#include "plugin/plugin_identity.h"

// frei0r.h declares the calls without C linkage of its own; declared visible here, their
// definitions below are the module's exports.
extern "C" {
#pragma GCC visibility push(default)
#include <frei0r.h>
#pragma GCC visibility pop
}

namespace {

using tesselon::frei0r::FilterInstance;
using tesselon::frei0r::FilterParamType;
using tesselon::frei0r::kFilterParamCount;
using tesselon::frei0r::kFilterParams;

constexpr char kAuthor[] = "Tesselon developers";
constexpr char kExplanation[] =
    "Breaks layer into a grid of tiles. Each tile shows the frame around its own centre, "
    "scaled, mirrored and turned about that centre, and can be cut to soft-edged squares "
    "that overlap their neighbours.";

FilterInstance* instanceOf(f0r_instance_t instance) { return static_cast<FilterInstance*>(instance); }

}  // namespace

extern "C" {

int f0r_init() { return 1; }

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (info == nullptr) return;
  info->name = tesselon::identity::kEffectName;
  info->author = kAuthor;
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = TESSELON_VERSION_MAJOR;
  info->minor_version = TESSELON_VERSION_MINOR;
  info->num_params = kFilterParamCount;
  info->explanation = kExplanation;
}

void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  if (info == nullptr || param_index < 0 || param_index >= kFilterParamCount) return;
  const auto& param = kFilterParams[param_index];
  info->name = param.name;
  info->type = param.type == FilterParamType::Bool ? F0R_PARAM_BOOL : F0R_PARAM_DOUBLE;
  info->explanation = tesselon::frei0r::filterParamExplanation(param_index);
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  try {
    return new FilterInstance(width, height);
  } catch (...) {
    return nullptr;  // a size the engine cannot take, out of memory, or no threads
  }
}

void f0r_destruct(f0r_instance_t instance) { delete instanceOf(instance); }

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance == nullptr || param == nullptr) return;
  instanceOf(instance)->values().set(param_index, *static_cast<const double*>(param));
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
  if (instance == nullptr || param == nullptr || param_index < 0 || param_index >= kFilterParamCount) return;
  *static_cast<double*>(param) = instanceOf(instance)->values().get(param_index);
}

void f0r_update(f0r_instance_t instance, double /*time*/, const uint32_t* inframe, uint32_t* outframe) {
  if (instance == nullptr || inframe == nullptr || outframe == nullptr) return;
  instanceOf(instance)->render(inframe, outframe);
}

}  // extern "C"
