// The host-code marker is inline in its header (it is switched around every pixel); this unit
// only checks that the header stands on its own.
#include "headless_host/driver/host_code_marker.h"
