#pragma once
// Parameter definitions of each kind, for the tests of the headless host's layers.
#include <cstring>
#include <string>

#include "host_interface/ae_effect.h"

namespace tesselon::headless::testing {

inline PF_ParamDef paramOfType(PF_ParamType type, int32_t value, const char* name = "") {
  PF_ParamDef def{};
  def.param_type = type;
  std::strncpy(def.name, name, sizeof def.name - 1);
  switch (type) {
    case PF_Param_FIX_SLIDER: def.u.fd.value = def.u.fd.dephault = value; break;
    case PF_Param_ANGLE: def.u.ad.value = def.u.ad.dephault = value; break;
    case PF_Param_CHECKBOX: def.u.bd.value = value; def.u.bd.dephault = value != 0; break;
    case PF_Param_POPUP: def.u.pd.value = value; def.u.pd.num_choices = 3; break;
    case PF_Param_SLIDER: def.u.sd.value = def.u.sd.dephault = value; break;
    case PF_Param_FLOAT_SLIDER: def.u.fs_d.value = value; break;
    default: break;
  }
  return def;
}

inline PF_ParamDef fixedSlider(double value, const char* name = "Slider") {
  return paramOfType(PF_Param_FIX_SLIDER, int32_t(value * 65536.0), name);
}

// A record full of a byte pattern, to show that a refused call wrote nothing.
inline PF_ParamDef patternedRecord() {
  PF_ParamDef def;
  std::memset(&def, 0xCD, sizeof def);
  return def;
}

inline bool sameBytes(const PF_ParamDef& a, const PF_ParamDef& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace tesselon::headless::testing
