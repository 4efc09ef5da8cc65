// The 24-bit float routines of lib/rt, compiled for the host.
#include <cstdint>

#include "rt_host_fp.h"

#define RT_HOST_FORM f24
#include "rt_host_fp.inc"
