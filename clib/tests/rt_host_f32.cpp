// The 32-bit float routines of lib/rt, compiled for the host.
#include <cstdint>

#include "rt_host_fp.h"

#define FP_WIDE
#define RT_HOST_FORM f32
#include "rt_host_fp.inc"
