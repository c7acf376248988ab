#pragma once
// The ansi table of the utility callbacks: maths and two string functions. All maths lives in
// ansi_functions.cpp alone, so that it can be swapped for an implementation that gives the
// same bits on every platform.
#include "host_interface/ae_effect.h"

namespace tesselon::headless {

PF_ANSICallbacks makeAnsiCallbacks();

}  // namespace tesselon::headless
