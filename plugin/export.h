#pragma once
// Marks the one symbol the library exports. Everything else is built with hidden
// visibility (and, on Linux, a version script keeps the static engine's symbols local too).
#if defined(_WIN32)
#define TESSELON_EXPORT __declspec(dllexport)
#else
#define TESSELON_EXPORT __attribute__((visibility("default")))
#endif
