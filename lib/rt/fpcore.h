/* Common part of the floating-point routines. A routine's source defines
   FP_WIDE (32-bit form: double, 23 fraction bits) or leaves it out (24-bit
   form: float, 15 fraction bits), then includes this file and the template
   of its operation. The conversions from and to the integers work in fp_long
   (unsigned long), the rest in fp_work (the packed width).

   The routines call nothing (the code generator calls them where one level
   of the call stack is all there is), so every shared step is a macro, and
   they use no multiplication, division or variable shift of their own. A
   wide value is shifted only by counts that the code generator does inline
   (1, 8, 16 and 24): other counts are made of single steps. The data memory
   of the smallest chips is a few dozen bytes, so the routines keep few wide
   locals: one union for the operands in turn and the result, flags and
   counters in bytes. */
#ifndef FPCORE_H
#define FPCORE_H

/* FP_HOST: the routines built on the compiler's build host for its tests,
   with the packed values carried in a 32-bit integer in and out. */
#ifdef FP_HOST
#define FP_T uint32_t
#define FP_U uint32_t
typedef uint32_t fp_long;
#else
typedef unsigned long fp_long;
#endif

#ifdef FP_WIDE
#ifndef FP_HOST
#define FP_T double
#define FP_U unsigned long
#endif
#define FP_M 23
#define FP_SIGN 0x80000000UL
#define FP_ALL 0xFFFFFFFFUL
#define FP_MANT 0x007FFFFFUL
#define FP_HIDDEN 0x00800000UL
#define FP_EXPMASK 0x7F800000UL
#else
#ifndef FP_HOST
#define FP_T float
#define FP_U unsigned short long
#endif
#define FP_M 15
#define FP_SIGN 0x800000UL
#define FP_ALL 0xFFFFFFUL
#define FP_MANT 0x007FFFUL
#define FP_HIDDEN 0x008000UL
#define FP_EXPMASK 0x7F8000UL
#endif

/* The working type of the arithmetic and the comparisons: a packed value,
   or a mantissa with its hidden bit, three guard bits and a carry, fits the
   packed width. (Conversions from and to the integers work in fp_long.) */
#ifdef FP_HOST
typedef uint32_t fp_work;
#elif defined(FP_WIDE)
typedef unsigned long fp_work;
#else
typedef unsigned short long fp_work;
#endif

typedef union {
    FP_T f;
    FP_U u;
} fp_bits;

/* The biased exponent of a packed value: its high seven bits sit in the
   byte above the mantissa, the lowest in the mantissa's hidden-bit place. */
#define FP_EXP(v) \
    ((int)((((unsigned char)((v) >> (FP_M + 1)) & 0x7F) << 1) | (((v) & FP_HIDDEN) != 0)))

/* m shifted by three places. */
#define FP_SHL3(m) \
    do {           \
        (m) <<= 1; \
        (m) <<= 1; \
        (m) <<= 1; \
    } while (0)
#define FP_SHR3(m) \
    do {           \
        (m) >>= 1; \
        (m) >>= 1; \
        (m) >>= 1; \
    } while (0)

/* Rounds the mantissa m (hidden bit at bit FP_M + 3, three bits below the
   last kept one, the lowest of them sticky) to nearest, ties to even, and
   packs exponent e and m into r, without the sign: the caller sets that.
   Too large gives infinity, too small gives zero. */
#define FP_ROUND_PACK(r, e, m)                                                   \
    do {                                                                         \
        unsigned char fp_g = (unsigned char)((unsigned char)(m) & 7);            \
        FP_SHR3(m);                                                              \
        if (fp_g > 4 || (fp_g == 4 && ((unsigned char)(m) & 1) != 0)) {          \
            ++(m);                                                               \
            if (((m) & (FP_HIDDEN << 1)) != 0) {                                 \
                (m) >>= 1;                                                       \
                ++(e);                                                           \
            }                                                                    \
        }                                                                        \
        if ((e) >= 0xFF)                                                         \
            (r) = FP_EXPMASK;                                                    \
        else if ((e) <= 0)                                                       \
            (r) = 0;                                                             \
        else {                                                                   \
            (r) = ((fp_long)(unsigned char)((e) >> 1) << (FP_M + 1)) | ((m) & FP_MANT); \
            if (((e) & 1) != 0)                                                  \
                (r) |= FP_HIDDEN;                                                \
        }                                                                        \
    } while (0)

#endif
