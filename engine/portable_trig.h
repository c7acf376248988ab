#pragma once
// Sine and cosine built only from IEEE additions, subtractions, multiplications and integer
// operations, so that they give the same bits on every platform. The C libraries differ here:
// glibc and the MinGW runtime disagree in the last bit for a few per cent of arguments, which
// would make the plug-in's output depend on the host's operating system.
//
// Error below one unit in the last place for every finite argument; NaN for infinities and NaN.
#include "engine/tile_geometry.h"

namespace tesselon {

double portableSin(double x);
double portableCos(double x);

// The engine's maths with these two and the standard square root (which IEEE arithmetic fixes
// to the bit): what a host that wants the same tile geometry on every platform hands the engine.
MathFunctions portableMathFunctions();

}  // namespace tesselon
