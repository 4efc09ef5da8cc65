/* A packed value as an integer of type FP_INT (unsigned FP_UINT of the same
   size), truncated toward zero; values out of range keep their low bits. */
FP_INT FP_NAME(FP_T x)
{
    fp_bits bx;
    fp_long m;
    int e;

    bx.f = x;
    e = FP_EXP(bx.u);
    if (e < 127)
        return 0;
    m = bx.u;
    m &= FP_MANT;
    m |= FP_HIDDEN;
    e -= 127 + FP_M;
    if (e > 32)
        e = 32;
    while (e > 0) {
        m <<= 1;
        --e;
    }
    while (e < 0) {
        m >>= 1;
        ++e;
    }
    if ((bx.u & FP_SIGN) != 0)
        return (FP_INT)(0 - (FP_UINT)m);
    return (FP_INT)(FP_UINT)m;
}
