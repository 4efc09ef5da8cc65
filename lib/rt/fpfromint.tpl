/* An integer of type FP_INT (unsigned FP_UINT of the same size) as a packed
   value, rounded to nearest. */
FP_T FP_NAME(FP_INT x)
{
    fp_bits bx;
    fp_long m;
    int e;
    unsigned char s, sticky;

    s = 0;
    m = (fp_long)(FP_UINT)x;
#ifdef FP_SIGNED
    if (x < 0) {
        m = (fp_long)(FP_UINT)(0 - (FP_UINT)x);
        s = 1;
    }
#endif
    if (m == 0) {
        bx.u = 0;
    } else {
        e = 127 + FP_M + 3;
        sticky = 0;
        while (m >= (FP_HIDDEN << 4)) {
            sticky |= (unsigned char)m & 1;
            m >>= 1;
            ++e;
        }
        while ((m & (FP_HIDDEN << 3)) == 0) {
            m <<= 1;
            --e;
        }
        m |= sticky;
        FP_ROUND_PACK(bx.u, e, m);
        if (s != 0)
            bx.u |= FP_SIGN;
    }
    return bx.f;
}
