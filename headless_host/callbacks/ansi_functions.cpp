/*
 * Builds the table of maths and string functions that the plug-in calls through C pointers. Most
 * entries pass their arguments straight to the C++ library; sine and cosine go to the engine's own
 * versions instead. The wrappers give each function the exact type of its slot and keep no state
 * of their own between calls.
 */
#include "headless_host/callbacks/ansi_functions.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/portable_trig.h"

namespace tesselon::headless {
namespace {

A_FpLong ansiAtan(A_FpLong x) { return std::atan(x); }
// The ordinate comes first: (1, 0) gives a quarter turn, (0, 1) gives 0.
A_FpLong ansiAtan2(A_FpLong y, A_FpLong x) { return std::atan2(y, x); }
A_FpLong ansiCeil(A_FpLong x) { return std::ceil(x); }
// The plug-in computes its tile geometry with sin and cos; the C libraries differ in the last bit
// between Linux and Windows, so these two are our own.
A_FpLong ansiCos(A_FpLong x) { return portableCos(x); }
A_FpLong ansiExp(A_FpLong x) { return std::exp(x); }
A_FpLong ansiFabs(A_FpLong x) { return std::fabs(x); }
A_FpLong ansiFloor(A_FpLong x) { return std::floor(x); }
// The result takes the sign of x, so -7 and 3 give -1, not 2.
A_FpLong ansiFmod(A_FpLong x, A_FpLong y) { return std::fmod(x, y); }
A_FpLong ansiHypot(A_FpLong x, A_FpLong y) { return std::hypot(x, y); }
A_FpLong ansiLog(A_FpLong x) { return std::log(x); }
A_FpLong ansiLog10(A_FpLong x) { return std::log10(x); }
A_FpLong ansiPow(A_FpLong x, A_FpLong y) { return std::pow(x, y); }
A_FpLong ansiSin(A_FpLong x) { return portableSin(x); }
A_FpLong ansiSqrt(A_FpLong x) { return std::sqrt(x); }
A_FpLong ansiTan(A_FpLong x) { return std::tan(x); }
A_FpLong ansiAsin(A_FpLong x) { return std::asin(x); }
A_FpLong ansiAcos(A_FpLong x) { return std::acos(x); }

// The caller's buffer must hold the whole text and its closing zero. The result leaves that zero
// out: "%d" with 42 writes three bytes and returns 2.
A_long ansiSprintf(A_char* buffer, const A_char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = std::vsprintf(buffer, format, args);
  va_end(args);
  return written;
}

A_char* ansiStrcpy(A_char* dst, const A_char* src) { return std::strcpy(dst, src); }

}  // namespace

PF_ANSICallbacks makeAnsiCallbacks() {
  // Value-initialised, so a slot without an assignment below is null, not an indeterminate
  // pointer.
  PF_ANSICallbacks ansi{};
  ansi.atan = ansiAtan;
  ansi.atan2 = ansiAtan2;
  ansi.ceil = ansiCeil;
  ansi.cos = ansiCos;
  ansi.exp = ansiExp;
  ansi.fabs = ansiFabs;
  ansi.floor = ansiFloor;
  ansi.fmod = ansiFmod;
  ansi.hypot = ansiHypot;
  ansi.log = ansiLog;
  ansi.log10 = ansiLog10;
  ansi.pow = ansiPow;
  ansi.sin = ansiSin;
  ansi.sqrt = ansiSqrt;
  ansi.tan = ansiTan;
  ansi.sprintf = ansiSprintf;
  ansi.strcpy = ansiStrcpy;
  ansi.asin = ansiAsin;
  ansi.acos = ansiAcos;
  return ansi;
}

}  // namespace tesselon::headless
