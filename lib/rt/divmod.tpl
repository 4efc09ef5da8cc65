/* Integer division and remainder of every size, one quotient bit per step.
   A routine's source defines
     DM_NAME    the routine's name,
     DM_BYTES   the operand size: 1, 2, 3 or 4,
     DM_SIGNED  for signed operands (left out: unsigned),
     DM_MOD     for the remainder (left out: the quotient),
   then includes this file, which undefines them again (several routines
   may share one translation unit). Signed operands are divided as
   magnitudes: the quotient is negative when the signs differ (rounded
   toward zero), the remainder has the sign of the dividend. An unsigned
   divisor of 0 gives a quotient of all ones and the dividend as remainder.

   The quotient is built in the dividend itself: each step shifts the next
   dividend bit into the remainder and the new quotient bit in at the bottom.
   The routines call nothing (see fpcore.h for why). */

#if DM_BYTES == 1
#define DM_U unsigned char
#define DM_S signed char
#define DM_TOP 0x80U
#elif DM_BYTES == 2
#define DM_U unsigned int
#define DM_S int
#define DM_TOP 0x8000U
#elif DM_BYTES == 3
#ifdef DM_HOST_U24
#define DM_U DM_HOST_U24
#define DM_S DM_HOST_S24
#else
#define DM_U unsigned short long
#define DM_S short long
#endif
#define DM_TOP 0x800000UL
#else
#define DM_U unsigned long
#define DM_S long
#define DM_TOP 0x80000000UL
#endif

/* A signed routine works in its parameters themselves (no unsigned copies:
   the frame is data memory, scarce on the small chips); they hold the
   magnitudes once the signs are taken, and the steps that need them
   unsigned convert them where they use them. */
#ifdef DM_SIGNED
#define DM_SHL1(x) x = (DM_S)((DM_U)x << 1)
DM_S DM_NAME(DM_S a, DM_S b)
#else
#define DM_SHL1(x) x <<= 1
DM_U DM_NAME(DM_U a, DM_U b)
#endif
{
#ifdef DM_SIGNED
    unsigned char neg = 0;
#endif
    DM_U r = 0;
    unsigned char i = DM_BYTES * 8, carry;

#ifdef DM_SIGNED
    /* the signs are the top bits */
    if (a & DM_TOP) {
        a = 0 - a;
        neg = 1;
    }
    if (b & DM_TOP) {
        b = 0 - b;
#ifndef DM_MOD
        neg ^= 1;
#endif
    }
#endif
    do {
        carry = 0;
        if (r & DM_TOP)
            carry = 1;
        r <<= 1;
        if (a & DM_TOP)
            r |= 1;
        DM_SHL1(a);
        if (carry || r >= (DM_U)b) {
            r -= (DM_U)b;
            a |= 1;
        }
    } while (--i != 0);
#ifdef DM_MOD
#define DM_RESULT r
#else
#define DM_RESULT a
#endif
#ifdef DM_SIGNED
    if (neg)
        DM_RESULT = 0 - DM_RESULT;
    return (DM_S)DM_RESULT;
#else
    return DM_RESULT;
#endif
}

#undef DM_U
#undef DM_S
#undef DM_TOP
#undef DM_RESULT
#undef DM_SHL1
#undef DM_NAME
#undef DM_BYTES
#undef DM_SIGNED
#undef DM_MOD
