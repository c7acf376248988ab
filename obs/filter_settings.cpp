/*
 * Connects the effect's parameter table to OBS's settings in three passes over the same table:
 * setFilterDefaults registers a default for each key, filterProperties builds its control, and
 * filterChoiceOf reads the stored value back. In all three, a checkbox goes through OBS's bool
 * calls and any other kind through its double calls, so a key must keep the same type in each. The
 * filter's own draft and thread keys are handled after each loop.
 */
#include "obs/filter_settings.h"

#include <string>

#include "obs/filter_values.h"

namespace tesselon::obs {

FilterChoice filterChoiceOf(obs_data_t* settings) {
  FilterChoice choice;
  for (const EffectParameter& parameter : kEffectParameters) {
    const double value = parameter.kind == EffectParameterKind::Checkbox
                             ? (obs_data_get_bool(settings, parameter.key) ? 1.0 : 0.0)
                             : obs_data_get_double(settings, parameter.key);
    // Stored as read, even outside the valid range: frameValuesOf holds it there when the frame's
    // values are made.
    setEffectValue(choice.values, parameter.id, value);
  }
  choice.draft = obs_data_get_bool(settings, kDraftKey);
  choice.draftWhenLate = obs_data_get_bool(settings, kDraftWhenLateKey);
  const long long threads = obs_data_get_int(settings, kThreadsKey);
  // Held to 0 to 1024 before narrowing to int: -3 gives 0, one per processor, and 5000 gives 1024,
  // while a plain cast could turn 4294967297 into 1.
  choice.threads = threads < 0 ? 0 : threads > 1024 ? 1024 : static_cast<int>(threads);
  return choice;
}

namespace {

// The unit must not be null; an empty one gives no suffix at all instead of a lone space.
std::string unitSuffix(const char* unit) { return *unit != '\0' ? std::string(" ") + unit : std::string(); }

}  // namespace

void setFilterDefaults(obs_data_t* settings) {
  for (const EffectParameter& parameter : kEffectParameters) {
    if (parameter.kind == EffectParameterKind::Checkbox) {
      obs_data_set_default_bool(settings, parameter.key, parameter.defaultValue != 0.0);
    } else {
      obs_data_set_default_double(settings, parameter.key, parameter.defaultValue);
    }
  }
  obs_data_set_default_bool(settings, kDraftKey, false);
  obs_data_set_default_bool(settings, kDraftWhenLateKey, true);
  obs_data_set_default_int(settings, kThreadsKey, 0);
}

// The effect's parameters as the table describes them: a slider over the slider range (values
// beyond it, as far as the valid range, can be typed or set by a script), the unit as a suffix,
// the table's help with the valid range as the tooltip; then the filter's own settings.
obs_properties_t* filterProperties(void*) {
  obs_properties_t* props = obs_properties_create();
  for (const EffectParameter& parameter : kEffectParameters) {
    obs_property_t* property = nullptr;
    std::string help = parameter.help;
    if (parameter.kind == EffectParameterKind::Checkbox) {
      property = obs_properties_add_bool(props, parameter.key, parameter.name);
    } else {
      property = obs_properties_add_float_slider(props, parameter.key, parameter.name, parameter.sliderMin,
                                                 parameter.sliderMax, parameter.step);
      obs_property_float_set_suffix(property, unitSuffix(parameter.unit).c_str());
      if (parameter.kind == EffectParameterKind::Slider) {
        // to_string would print a double such as 100.0 with six decimals, so the limits are cut to
        // whole numbers first.
        help += "; values from " + std::to_string(static_cast<int>(parameter.validMin)) + " to " +
                std::to_string(static_cast<int>(parameter.validMax)) + " take effect, others are held there";
      }
    }
    obs_property_set_long_description(property, help.c_str());
  }
  obs_property_t* draft = obs_properties_add_bool(props, kDraftKey, "Draft");
  obs_property_set_long_description(draft, "Sample bilinearly, which is faster, instead of averaging the area each "
                                           "pixel covers");
  obs_property_t* late = obs_properties_add_bool(props, kDraftWhenLateKey, "Draft when a frame is late");
  obs_property_set_long_description(late, "When a frame takes longer than OBS's frame time, render drafts until the "
                                          "values change");
  // The same 0 to 1024 that filterChoiceOf holds the stored value to; the two ranges must change
  // together.
  obs_property_t* threads = obs_properties_add_int(props, kThreadsKey, "Threads", 0, 1024, 1);
  obs_property_set_long_description(threads, "Threads that render each frame; 0 is one per processor");
  return props;
}

}  // namespace tesselon::obs
