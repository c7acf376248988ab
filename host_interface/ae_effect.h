#pragma once
// Everything of the After Effects effect interface that the plug-in and the headless host
// use: our own declarations, laid out as the host lays out its records on x86-64 Linux
// and 64-bit Windows alike.
#include "host_interface/pf_basic_types.h"
#include "host_interface/pf_callbacks.h"
#include "host_interface/pf_constants.h"
#include "host_interface/pf_entry.h"
#include "host_interface/pf_in_out_data.h"
#include "host_interface/pf_params.h"
#include "host_interface/pf_smart_render.h"
#include "host_interface/pf_suites.h"
#include "host_interface/pf_world.h"
