// The 24-bit float routines of lib/rt, compiled for the host.
#include <cstdint>

#include "rt_host_fp.h"

namespace {
#define FP_HOST

#include "fpcore.h"
#define FP_NAME add
#include "fpaddsub.tpl"
#undef FP_NAME
#define FP_SUB
#define FP_NAME sub
#include "fpaddsub.tpl"
#undef FP_SUB
#undef FP_NAME
#define FP_NAME mul
#include "fpmul.tpl"
#undef FP_NAME
#define FP_NAME divide
#include "fpdiv.tpl"
#undef FP_NAME
#define FP_GE
#define FP_NAME ge
#include "fpcmp.tpl"
#undef FP_GE
#undef FP_NAME
#define FP_NAME eq
#include "fpcmp.tpl"
#undef FP_NAME
#define FP_SIGNED
#define FP_INT int32_t
#define FP_UINT uint32_t
#define FP_NAME from_long
#include "fpfromint.tpl"
#undef FP_NAME
#define FP_NAME to_long
#include "fptoint.tpl"
#undef FP_NAME
#undef FP_INT
#undef FP_UINT
#define FP_INT signed char
#define FP_UINT unsigned char
#define FP_NAME from_schar
#include "fpfromint.tpl"
#undef FP_NAME
#undef FP_INT
#undef FP_UINT
#define FP_INT int16_t
#define FP_UINT uint16_t
#define FP_NAME to_int
#include "fptoint.tpl"
#undef FP_NAME
#undef FP_INT
#undef FP_UINT
#undef FP_SIGNED
#define FP_INT uint32_t
#define FP_UINT uint32_t
#define FP_NAME from_ulong
#include "fpfromint.tpl"
#undef FP_NAME
#define FP_NAME to_ulong
#include "fptoint.tpl"
#undef FP_NAME
}  // namespace

const rthost::FloatForm rthost::f24 = {add, sub, mul, divide, ge, eq, from_long, from_ulong, from_schar,
                                      to_long, to_ulong, to_int};
