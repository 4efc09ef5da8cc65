#ifndef _FLOAT_H_
#define _FLOAT_H_

/* float and double are 24 or 32 bits wide, as the compiler options choose.
   Both forms have an 8-bit exponent (bias 127) and a hidden leading bit; the
   24-bit form keeps 15 fraction bits, the 32-bit form 23. Values too small
   to be normal are taken as zero. */
#define FLT_RADIX 2
#define FLT_ROUNDS 1

#if sizeof(float) == 4
#define FLT_MANT_DIG 24
#define FLT_DIG 6
#define FLT_EPSILON 1.1920929e-07F
#else
#define FLT_MANT_DIG 16
#define FLT_DIG 4
#define FLT_EPSILON 3.0517578e-05F
#endif
#define FLT_MIN_EXP (-125)
#define FLT_MAX_EXP 128
#define FLT_MIN_10_EXP (-37)
#define FLT_MAX_10_EXP 38
#define FLT_MIN 1.17549435e-38F
#if sizeof(float) == 4
#define FLT_MAX 3.40282347e+38F
#else
#define FLT_MAX 3.40277175e+38F
#endif

#if sizeof(double) == 4
#define DBL_MANT_DIG 24
#define DBL_DIG 6
#define DBL_EPSILON 1.1920929e-07
#define DBL_MAX 3.40282347e+38
#else
#define DBL_MANT_DIG 16
#define DBL_DIG 4
#define DBL_EPSILON 3.0517578e-05
#define DBL_MAX 3.40277175e+38
#endif
#define DBL_MIN_EXP (-125)
#define DBL_MAX_EXP 128
#define DBL_MIN_10_EXP (-37)
#define DBL_MAX_10_EXP 38
#define DBL_MIN 1.17549435e-38

#define LDBL_MANT_DIG DBL_MANT_DIG
#define LDBL_DIG DBL_DIG
#define LDBL_EPSILON DBL_EPSILON
#define LDBL_MIN_EXP DBL_MIN_EXP
#define LDBL_MAX_EXP DBL_MAX_EXP
#define LDBL_MIN_10_EXP DBL_MIN_10_EXP
#define LDBL_MAX_10_EXP DBL_MAX_10_EXP
#define LDBL_MIN DBL_MIN
#define LDBL_MAX DBL_MAX

#endif
