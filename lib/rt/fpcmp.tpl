/* Comparison of two packed values: FP_GE gives a >= b, else a == b. Both
   zeros are equal. */
unsigned char FP_NAME(FP_T x, FP_T y)
{
    fp_bits bx;
    fp_work a, b;

    bx.f = x;
    a = bx.u;
    bx.f = y;
    b = bx.u;
    if ((a & ~FP_SIGN & FP_ALL) == 0)
        a = 0;
    if ((b & ~FP_SIGN & FP_ALL) == 0)
        b = 0;
#ifdef FP_GE
    /* ordered as unsigned numbers: negatives inverted, positives above them */
    if ((a & FP_SIGN) != 0)
        a = ~a & FP_ALL;
    else
        a |= FP_SIGN;
    if ((b & FP_SIGN) != 0)
        b = ~b & FP_ALL;
    else
        b |= FP_SIGN;
    return a >= b;
#else
    return a == b;
#endif
}
