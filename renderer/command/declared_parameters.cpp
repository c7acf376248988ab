/*
 * Turns the effect's parameter definitions into plain records and carries keyframes the other way,
 * back into the host's store. readDeclaredParameters comes first: describe converts each
 * definition to doubles in real units and gives it an option name, and two equal option names end
 * the reading with an error. The records then serve listParameters for display, checkTrack for
 * validation and applyTrack for storing. applyTrack checks no value itself, so a track has to pass
 * checkTrack before it is applied.
 */
#include "renderer/command/declared_parameters.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace tesselon {
namespace {

// A 16.16 number holds its value times 65536, so a stored 98304 means 1.5.
constexpr double kFixedOne = 65536.0;
// The values a 16.16 number can carry, for parameters whose declaration sets no range.
constexpr double kFixedMin = double(INT32_MIN) / kFixedOne;
// One step of 1/65536 below 32768, while kFixedMin is exactly -32768.
constexpr double kFixedMax = double(INT32_MAX) / kFixedOne;

// Stops at the first zero byte or at capacity, whichever comes first, so a name that fills its
// array without a terminator is not read past the end. Null gives an empty string.
std::string boundedText(const char* text, std::size_t capacity) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, capacity));
}

// A checkbox label is the plug-in's constant text; read no further than a name could reach.
constexpr std::size_t kLabelCapacity = 256;

// The param_type decides which member of the union u holds the declaration, so each case reads
// only its own. Fixed-point kinds are divided by kFixedOne here, and the code after this sees only
// real units.
DeclaredParameter describe(PF_ParamIndex index, const PF_ParamDef& def) {
  DeclaredParameter p;
  p.index = index;
  p.name = boundedText(def.name, sizeof def.name);
  switch (def.param_type) {
    case PF_Param_FIX_SLIDER:
      p.kind = ParameterKind::FixedSlider;
      p.validMin = def.u.fd.valid_min / kFixedOne;
      p.validMax = def.u.fd.valid_max / kFixedOne;
      p.sliderMin = def.u.fd.slider_min / kFixedOne;
      p.sliderMax = def.u.fd.slider_max / kFixedOne;
      p.defaultValue = def.u.fd.dephault / kFixedOne;
      break;
    case PF_Param_SLIDER:
      p.kind = ParameterKind::IntegerSlider;
      p.validMin = def.u.sd.valid_min;
      p.validMax = def.u.sd.valid_max;
      p.sliderMin = def.u.sd.slider_min;
      p.sliderMax = def.u.sd.slider_max;
      p.defaultValue = def.u.sd.dephault;
      break;
    case PF_Param_FLOAT_SLIDER:
      p.kind = ParameterKind::FloatSlider;
      p.validMin = def.u.fs_d.valid_min;
      p.validMax = def.u.fs_d.valid_max;
      p.sliderMin = def.u.fs_d.slider_min;
      p.sliderMax = def.u.fs_d.slider_max;
      p.defaultValue = def.u.fs_d.dephault;
      break;
    case PF_Param_ANGLE:
      p.kind = ParameterKind::Angle;
      // An angle declared without a range (both ends 0) takes any value its 16.16 number holds.
      if (def.u.ad.valid_min < def.u.ad.valid_max) {
        p.validMin = def.u.ad.valid_min / kFixedOne;
        p.validMax = def.u.ad.valid_max / kFixedOne;
      } else {
        p.validMin = kFixedMin;
        p.validMax = kFixedMax;
      }
      // With both ranges equal, listParameters leaves out the slider part for angles.
      p.sliderMin = p.validMin;
      p.sliderMax = p.validMax;
      p.defaultValue = def.u.ad.dephault / kFixedOne;
      break;
    case PF_Param_CHECKBOX:
      p.kind = ParameterKind::Checkbox;
      // The label has to be in place before optionNameOf runs below, or the checkbox would get no
      // option.
      if (p.name.empty()) p.name = boundedText(def.u.bd.u.nameptr, kLabelCapacity);
      p.validMin = p.sliderMin = 0;
      p.validMax = p.sliderMax = 1;
      // Any nonzero default counts as on, which keeps defaultValue inside the 0 to 1 range set
      // above.
      p.defaultValue = def.u.bd.dephault != 0 ? 1 : 0;
      break;
    default:
      p.kind = ParameterKind::Other;
      break;
  }
  // Kind Other keeps an empty optionName: it takes no part in the test for duplicates, and its
  // line in the listing ends after the kind.
  if (p.kind != ParameterKind::Other) p.optionName = optionNameOf(p.name);
  return p;
}

const char* kindName(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::FixedSlider: return "slider";
    case ParameterKind::IntegerSlider: return "integer slider";
    case ParameterKind::FloatSlider: return "float slider";
    case ParameterKind::Angle: return "angle (degrees)";
    case ParameterKind::Checkbox: return "checkbox";
    case ParameterKind::Other: break;
  }
  return "not settable here";
}

}  // namespace

// A separator only sets pendingHyphen; the hyphen is written when the next letter or digit
// arrives. Runs therefore shrink to one, a trailing run writes nothing, and the test of out drops
// a leading one: "(Scale %) X" gives "scale-x".
std::string optionNameOf(const std::string& name) {
  std::string out;
  bool pendingHyphen = false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up, as in UTF-8 letters outside ASCII, act as separators in any locale. The
    // unsigned value matters because isalnum and tolower are undefined for negative characters
    // other than EOF.
    if (u < 0x80 && std::isalnum(u)) {
      if (pendingHyphen && !out.empty()) out += '-';
      pendingHyphen = false;
      out += char(std::tolower(u));
    } else {
      pendingHyphen = true;
    }
  }
  return out;
}

Expected<std::vector<DeclaredParameter>> readDeclaredParameters(const headless::ParameterStore& store) {
  std::vector<DeclaredParameter> out;
  std::map<std::string, std::string> seen;
  for (PF_ParamIndex i = 1; i <= store.count(); ++i) {
    DeclaredParameter p = describe(i, store.definition(i));
    if (!p.optionName.empty()) {
      // emplace leaves an existing entry alone, so on a clash it->second is still the earlier
      // parameter's name. "Scale X" and "Scale-X" clash as "scale-x".
      const auto [it, fresh] = seen.emplace(p.optionName, p.name);
      if (!fresh) {
        return fail("parameters \"" + it->second + "\" and \"" + p.name + "\" both map to the option --" +
                    p.optionName);
      }
    }
    // Parameters without an option are kept too, so the record of parameter i is at position i -
    // 1.
    out.push_back(std::move(p));
  }
  return out;
}

std::string formatValue(double value) {
  // Ten significant digits with sign, point and exponent take at most 17 characters, so 32 bytes
  // hold any finite value.
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value == 0 ? 0.0 : value);  // no "-0"
  return text;
}

std::string describeRange(const DeclaredParameter& p) {
  if (p.kind == ParameterKind::Checkbox) return "0 (off) or 1 (on)";
  return formatValue(p.validMin) + " to " + formatValue(p.validMax);
}

std::string listParameters(const std::vector<DeclaredParameter>& parameters) {
  std::string out;
  for (const DeclaredParameter& p : parameters) {
    std::string line = std::to_string(p.index) + "  \"" + p.name + "\"  " + kindName(p.kind);
    if (p.kind != ParameterKind::Other && !p.optionName.empty()) {
      line += "  --" + p.optionName;
      if (p.kind == ParameterKind::Checkbox) {
        line += " / --no-" + p.optionName + "  default " + std::string(p.defaultValue != 0 ? "on" : "off");
      } else {
        line += "  valid " + describeRange(p);
        if (p.sliderMin != p.validMin || p.sliderMax != p.validMax) {
          line += ", slider " + formatValue(p.sliderMin) + " to " + formatValue(p.sliderMax);
        }
        line += ", default " + formatValue(p.defaultValue);
      }
    }
    out += line + "\n";
  }
  return out;
}

// Ends at the first key at fault. A NaN fails both comparisons and is refused as out of range.
Status checkTrack(const DeclaredParameter& p, const KeyframeTrack& track) {
  for (const Keyframe& key : track.keys()) {
    const double v = key.value;
    const bool inRange = v >= p.validMin && v <= p.validMax;
    // Only checkboxes and integer sliders need whole values; for a checkbox, this and its range
    // leave just 0 and 1, so 0.5 is refused.
    const bool whole = p.kind != ParameterKind::Checkbox && p.kind != ParameterKind::IntegerSlider
                           ? true
                           : v == std::floor(v);
    if (!inRange || !whole) {
      std::string where = track.isConstant() ? "" : " at frame " + std::to_string(key.frame);
      std::string wanted = p.kind == ParameterKind::IntegerSlider ? "a whole number from " + describeRange(p)
                                                                  : describeRange(p);
      return fail("--" + p.optionName + ": " + formatValue(v) + where + " is outside the valid range of \"" + p.name +
                  "\": " + wanted);
    }
  }
  return success();
}

void applyTrack(headless::ParameterStore& store, const DeclaredParameter& p, const KeyframeTrack& track,
                double framesPerSecond) {
  std::vector<headless::Keyframe> keys;
  keys.reserve(track.keys().size());
  // Frame 12 at 24 frames per second lands at 0.5 seconds. The rate is a divisor and must be above
  // zero.
  for (const Keyframe& key : track.keys()) keys.push_back({double(key.frame) / framesPerSecond, key.value});
  store.setKeyframes(p.index, std::move(keys));
}

}  // namespace tesselon
