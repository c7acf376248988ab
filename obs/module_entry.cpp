// The module's entry points, which OBS looks up by name when it loads the library.
#include <obs-module.h>

#include "obs/tile_filter.h"

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_description(void) {
  return "Tesselon: breaks the picture into tiles, each scaled, mirrored and turned about its centre";
}

MODULE_EXPORT bool obs_module_load(void) {
  const obs_source_info info = tesselon::obs::tileFilterInfo();
  obs_register_source(&info);
  return true;
}
