#pragma once
// The time each stage of a frame took, for --verbose's line per frame.
#include <chrono>
#include <string>

namespace tesselon {

using StageClock = std::chrono::steady_clock;

struct StageTimes {
  double read = 0, prepare = 0, render = 0, convert = 0, write = 0;  // milliseconds
};

double millisecondsSince(StageClock::time_point start);
// "12.3 ms"
std::string milliseconds(double ms);

}  // namespace tesselon
