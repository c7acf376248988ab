/*
 * Stores a value for each declared parameter and answers reads of it at a given time. A value can
 * come from three places, in this order: keyframes, then a raw constant, then the value inside the
 * declared record. Each setter clears the form it replaces, so a raw constant and keyframes are
 * not held together. Public methods that touch entries_ take the mutex, which is not recursive;
 * the private helpers entry, valueOfEntry and rawOfEntry rely on the caller holding it and must
 * not lock it again.
 */
#include "headless_host/state/parameter_store.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/fixed_point.h"

namespace tesselon::headless {
namespace {

constexpr double kFixedOne = 65536.0;

bool isFixedPoint(PF_ParamType type) { return type == PF_Param_FIX_SLIDER || type == PF_Param_ANGLE; }
// Types whose value steps from key to key instead of gliding.
bool holdsBetweenKeys(PF_ParamType type) { return type == PF_Param_CHECKBOX || type == PF_Param_POPUP; }

// The first int32 of the value union: the value member of every scalar parameter record.
int32_t firstWordOf(const PF_ParamDef& def) {
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER: return def.u.fd.value;
    case PF_Param_ANGLE: return def.u.ad.value;
    case PF_Param_SLIDER: return def.u.sd.value;
    case PF_Param_CHECKBOX: return def.u.bd.value;
    case PF_Param_POPUP: return def.u.pd.value;
    // The double is rounded because this function can only return an int32; valueOfEntry reads a
    // float slider directly to avoid that loss.
    case PF_Param_FLOAT_SLIDER: return saturatingRound(def.u.fs_d.value);
    default: return def.u.sd.value;  // every record of the union starts with its value word
  }
}

// Converts a stored int32 to displayed units: raw 98304 is 1.5 for an angle but 98304 for an
// integer slider. rawOfUnits goes the other way.
double unitsOfRaw(PF_ParamType type, int32_t raw) { return isFixedPoint(type) ? raw / kFixedOne : double(raw); }
int32_t rawOfUnits(PF_ParamType type, double value) {
  return saturatingRound(isFixedPoint(type) ? value * kFixedOne : value);
}

// Needs at least one key, sorted by time. With keys (0 s, 10) and (2 s, 20), time 0.5 gives t =
// 0.25 and the value 12.5, or 10 when hold is set.
double interpolate(const std::vector<Keyframe>& keys, double seconds, bool hold) {
  // These two exits also guarantee that the search below finds neither the first key nor the end,
  // so both neighbours exist.
  if (seconds <= keys.front().seconds) return keys.front().value;
  if (seconds >= keys.back().seconds) return keys.back().value;
  // The first key after the time; keys are sorted, so it has a predecessor here.
  auto next = std::upper_bound(keys.begin(), keys.end(), seconds,
                               [](double s, const Keyframe& k) { return s < k.seconds; });
  const Keyframe& b = *next;
  // Where several keys share a time, upper_bound steps past them all, so the last of them starts
  // the next segment and the value jumps there.
  const Keyframe& a = *(next - 1);
  if (hold || b.seconds <= a.seconds) return a.value;
  const double t = (seconds - a.seconds) / (b.seconds - a.seconds);
  return a.value + (b.value - a.value) * t;
}

}  // namespace

void ParameterStore::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

PF_Err ParameterStore::add(PF_ParamIndex index, const PF_ParamDef& definition, PF_ParamIndex* assigned) {
  std::lock_guard lock(mutex_);
  // Indices start at 1 because 0 is the input layer: with two entries stored, only -1 or 3 is
  // accepted. After clear() the numbering starts at 1 again.
  const PF_ParamIndex next = PF_ParamIndex(entries_.size()) + 1;
  if (index != -1 && index != next) return PF_Err_INVALID_INDEX;
  // With no raw constant and no keys, reads fall back to the value in the definition.
  entries_.push_back(Entry{definition, std::nullopt, {}});
  if (assigned != nullptr) *assigned = next;
  return PF_Err_NONE;
}

int ParameterStore::count() const {
  std::lock_guard lock(mutex_);
  return int(entries_.size());
}

// The returned reference is good only while the caller holds the mutex, since add may reallocate
// the vector.
const ParameterStore::Entry& ParameterStore::entry(PF_ParamIndex index) const {
  // The signed test comes first, so a negative index never reaches the cast to size_t.
  if (index < 1 || size_t(index) > entries_.size()) {
    throw std::out_of_range("ParameterStore: no parameter " + std::to_string(index));
  }
  return entries_[size_t(index) - 1];
}

ParameterStore::Entry& ParameterStore::entry(PF_ParamIndex index) {
  return const_cast<Entry&>(static_cast<const ParameterStore*>(this)->entry(index));
}

PF_ParamDef ParameterStore::definition(PF_ParamIndex index) const {
  std::lock_guard lock(mutex_);
  return entry(index).definition;
}

void ParameterStore::setValue(PF_ParamIndex index, double value) {
  std::lock_guard lock(mutex_);
  Entry& e = entry(index);
  e.raw.reset();
  e.keys = {Keyframe{0.0, value}};  // one key holds at every time
}

void ParameterStore::setRawValue(PF_ParamIndex index, int32_t raw) {
  std::lock_guard lock(mutex_);
  Entry& e = entry(index);
  // Keys take precedence over raw, so any left here would hide the new constant.
  e.keys.clear();
  e.raw = raw;
}

void ParameterStore::setKeyframes(PF_ParamIndex index, std::vector<Keyframe> keys) {
  // Sorts the method's own copy before locking, to keep the lock short. The sort is stable so that
  // keys at equal times stay in the caller's order, which decides the value after a jump.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.seconds < b.seconds; });
  std::lock_guard lock(mutex_);
  Entry& e = entry(index);
  // Dropping raw as well means that an empty key list brings back the declared value, not an
  // earlier raw constant.
  e.raw.reset();
  e.keys = std::move(keys);
}

double ParameterStore::valueOfEntry(const Entry& e, double seconds) {
  const PF_ParamType type = e.definition.param_type;
  if (!e.keys.empty()) return interpolate(e.keys, seconds, holdsBetweenKeys(type));
  if (e.raw) return unitsOfRaw(type, *e.raw);
  // Read as a double here; through firstWordOf a default of 0.25 would lose its fraction.
  if (type == PF_Param_FLOAT_SLIDER) return e.definition.u.fs_d.value;
  return unitsOfRaw(type, firstWordOf(e.definition));
}

int32_t ParameterStore::rawOfEntry(const Entry& e, double seconds) {
  // Without keys the stored integer is returned as it is, with no trip through double and back.
  if (e.keys.empty()) return e.raw ? *e.raw : firstWordOf(e.definition);
  return rawOfUnits(e.definition.param_type, valueOfEntry(e, seconds));
}

PF_Err ParameterStore::valueAt(PF_ParamIndex index, A_long time, A_long /*timeStep*/, A_u_long timeScale,
                               PF_ParamDef* out) const {
  std::lock_guard lock(mutex_);
  if (out == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  if (index < 1 || size_t(index) > entries_.size()) return PF_Err_INVALID_INDEX;
  const Entry& e = entries_[size_t(index) - 1];
  const double seconds = secondsOf(time, timeScale);
  // Works on a copy, so the stored definition keeps its declared value and *out is written only
  // once everything has succeeded.
  PF_ParamDef result = e.definition;
  switch (result.param_type) {
    case PF_Param_FIX_SLIDER: result.u.fd.value = rawOfEntry(e, seconds); break;
    case PF_Param_ANGLE: result.u.ad.value = rawOfEntry(e, seconds); break;
    case PF_Param_SLIDER: result.u.sd.value = rawOfEntry(e, seconds); break;
    case PF_Param_CHECKBOX: result.u.bd.value = rawOfEntry(e, seconds); break;
    case PF_Param_POPUP: result.u.pd.value = rawOfEntry(e, seconds); break;
    case PF_Param_FLOAT_SLIDER:
      result.u.fs_d.value = e.raw && e.keys.empty() ? double(*e.raw) : valueOfEntry(e, seconds);
      break;
    default: break;  // other kinds keep their declared record
  }
  *out = result;
  return PF_Err_NONE;
}

int32_t ParameterStore::rawValueAt(PF_ParamIndex index, double seconds) const {
  std::lock_guard lock(mutex_);
  return rawOfEntry(entry(index), seconds);
}

double ParameterStore::valueAtSeconds(PF_ParamIndex index, double seconds) const {
  std::lock_guard lock(mutex_);
  const Entry& e = entry(index);
  // A fixed-point value is what the host would hand out: rounded to its 16.16 step.
  if (isFixedPoint(e.definition.param_type)) return rawOfEntry(e, seconds) / kFixedOne;
  if (e.definition.param_type == PF_Param_FLOAT_SLIDER) return valueOfEntry(e, seconds);
  return double(rawOfEntry(e, seconds));
}

double ParameterStore::secondsOf(A_long time, A_u_long timeScale) {
  // Both operands become double before dividing: time 15 at scale 30 gives 0.5, and a negative
  // time is not converted to unsigned.
  return timeScale == 0 ? 0.0 : double(time) / double(timeScale);
}

}  // namespace tesselon::headless
