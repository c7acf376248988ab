#pragma once
// Sine and cosine built only from IEEE additions, subtractions, multiplications and integer
// operations, so that they give the same bits on every platform. The C libraries differ here:
// glibc and the MinGW runtime disagree in the last bit for a few per cent of arguments, which
// would make the plug-in's output depend on the host's operating system.
//
// Error below one unit in the last place for every finite argument; NaN for infinities and NaN.
namespace tesselon::headless {

double portableSin(double x);
double portableCos(double x);

}  // namespace tesselon::headless
