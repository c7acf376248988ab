#pragma once
// The entry point the host calls for every command; its name is the one the PiPL names.
#include <type_traits>

#include "host_interface/ae_effect.h"

// The one symbol the library exports. Everything else is built with hidden visibility (and, on
// Linux, a version script keeps the static engine's symbols local too).
#if defined(_WIN32)
#define TESSELON_EXPORT __declspec(dllexport)
#else
#define TESSELON_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TESSELON_EXPORT PF_Err MainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                            PF_ParamDef* params[], PF_LayerDef* output, void* extra);

static_assert(std::is_same_v<decltype(&MainEntry), PF_EntryPointFunc>);
