/*
 * Measures elapsed time on the steady clock as fractional milliseconds and formats such values to
 * one decimal place.
 */
#include "renderer/command/stage_times.h"

#include <cstdio>

namespace tesselon {

double millisecondsSince(StageClock::time_point start) {
  return std::chrono::duration<double, std::milli>(StageClock::now() - start).count();
}

std::string milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", ms);
  return text;
}

}  // namespace tesselon
