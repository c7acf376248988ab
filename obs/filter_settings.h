#pragma once
// The filter's settings: what a frame reads from them, their defaults, and the properties OBS
// shows for them, all made from the parameter table and the filter's own keys.
#include <obs-module.h>

#include "frame_renderer/frame_renderer.h"

namespace tesselon::obs {

// What the settings ask for, copied whole at each frame so that a change made on OBS's user
// interface thread never meets a frame half read.
struct FilterChoice {
  EffectValues values;
  bool draft = false;
  bool draftWhenLate = true;
  int threads = 0;  // 0: one per processor
};

FilterChoice filterChoiceOf(obs_data_t* settings);

// OBS's get_defaults: the table's defaults, then the filter's own.
void setFilterDefaults(obs_data_t* settings);

// OBS's get_properties.
obs_properties_t* filterProperties(void*);

}  // namespace tesselon::obs
