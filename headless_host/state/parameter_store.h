#pragma once
// The effect's parameters as the headless host keeps them: the definitions that add_param
// declared (numbered 1..N in order; 0 is the input layer), each with a value that is constant
// or animated by keyframes.
//
// Values are in the parameter's own units: a fixed slider or angle in its displayed units
// (100.5 for 0x00648000), a checkbox, popup or integer slider as its integer, a float slider as
// its double. Keyframes are at times in seconds (host time ÷ time_scale); between two keys the
// value is interpolated linearly (checkbox and popup hold the earlier key), outside the keys
// the nearest key holds. A fixed-point value is rounded to the nearest 16.16 step.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "host_interface/ae_effect.h"

namespace tesselon::headless {

struct Keyframe {
  double seconds = 0;
  double value = 0;
};

class ParameterStore {
 public:
  // Forgets every declared parameter.
  void clear();

  // add_param: index -1 (or the next free index) appends the definition and returns its index
  // (1..N); any other index is refused with PF_Err_INVALID_INDEX.
  PF_Err add(PF_ParamIndex index, const PF_ParamDef& definition, PF_ParamIndex* assigned = nullptr);
  int count() const;  // declared parameters, the input layer not counted
  // The record as add_param received it (index 1..count()); throws std::out_of_range otherwise.
  PF_ParamDef definition(PF_ParamIndex index) const;

  // Values from outside (the renderer's command line, tests); throw std::out_of_range for an
  // index that was not declared.
  void setValue(PF_ParamIndex index, double value);
  void setRawValue(PF_ParamIndex index, int32_t raw);  // the union's first int32 exactly
  void setKeyframes(PF_ParamIndex index, std::vector<Keyframe> keys);  // sorted here; empty = constant again

  // The definition with its value member set to the value at that time: u.fd.value, u.ad.value,
  // u.sd.value, u.bd.value, u.pd.value (int32) or u.fs_d.value (double).
  // PF_Err_INVALID_INDEX for an undeclared index (the record is left untouched).
  PF_Err valueAt(PF_ParamIndex index, A_long time, A_long timeStep, A_u_long timeScale, PF_ParamDef* out) const;
  // The raw value at a time in seconds (the 16.16 number for a fixed slider or angle).
  int32_t rawValueAt(PF_ParamIndex index, double seconds) const;
  double valueAtSeconds(PF_ParamIndex index, double seconds) const;

  static double secondsOf(A_long time, A_u_long timeScale);  // 0 when timeScale is 0

 private:
  struct Entry {
    PF_ParamDef definition{};
    std::optional<int32_t> raw;  // a constant raw value set from outside
    std::vector<Keyframe> keys;
  };
  const Entry& entry(PF_ParamIndex index) const;
  Entry& entry(PF_ParamIndex index);
  static double valueOfEntry(const Entry& e, double seconds);
  static int32_t rawOfEntry(const Entry& e, double seconds);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // entries_[i] is parameter i + 1
};

}  // namespace tesselon::headless
