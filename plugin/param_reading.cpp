#include "plugin/param_reading.h"

#include <cstddef>
#include <cstring>

namespace tesselon {
namespace {

// Checks the parameter out, takes the int32 at the start of its value union (u.fd.value for
// a slider, u.ad.value for the angle, u.bd.value for the checkbox) and checks it back in;
// the value is taken before the checkin, which may reuse the record. The record is cleared
// first, so a checkout the host refuses reads as 0 (off) rather than as whatever the stack
// held. The callbacks' results are not examined: a read always yields a value.
int32_t readRawValue(PF_InData* in_data, PF_ParamIndex index, A_long time, A_long time_step,
                     A_u_long time_scale) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  in_data->inter.checkout_param(in_data->effect_ref, index, time, time_step, time_scale, &def);
  const int32_t value = def.u.fd.value;
  in_data->inter.checkin_param(in_data->effect_ref, &def);
  return value;
}

static_assert(offsetof(PF_ParamDef, u.fd.value) == offsetof(PF_ParamDef, u.ad.value));
static_assert(offsetof(PF_ParamDef, u.fd.value) == offsetof(PF_ParamDef, u.bd.value));

}  // namespace

double readParamValue(PF_InData* in_data, PF_ParamIndex index, A_long time, A_long time_step,
                      A_u_long time_scale) {
  const int32_t value = readRawValue(in_data, index, time, time_step, time_scale);
  return static_cast<double>(value) * 0.0000152587890625;  // 2^-16: exactly value / 65536
}

bool readParamFlag(PF_InData* in_data, PF_ParamIndex index, A_long time, A_long time_step, A_u_long time_scale) {
  return readRawValue(in_data, index, time, time_step, time_scale) != 0;
}

}  // namespace tesselon
