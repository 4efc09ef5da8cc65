/* Multiplication of two packed values, by shifts and additions. */
FP_T FP_NAME(FP_T x, FP_T y)
{
    fp_bits bx, by;
    fp_long a, b, ma, mb, acc, sticky, s, t, r;
    int e, eb;
    unsigned char i;

    bx.f = x;
    by.f = y;
    a = bx.u;
    b = by.u;
    s = (a ^ b) & FP_SIGN;
    e = FP_EXP(a);
    eb = FP_EXP(b);
    if (e == 0 || eb == 0) {
        r = s;
    } else if (e == 0xFF || eb == 0xFF) {
        r = s | FP_EXPMASK;
    } else {
        ma = (a & FP_MANT) | FP_HIDDEN;
        FP_SHL3(ma);
        mb = (b & FP_MANT) | FP_HIDDEN;
        acc = 0;
        sticky = 0;
        i = FP_M + 1;
        for (;;) {
            if ((mb & 1) != 0)
                acc += ma;
            mb >>= 1;
            if (--i == 0)
                break;
            sticky |= acc & 1;
            acc >>= 1;
        }
        e = e + eb - 127;
        if ((acc & (FP_HIDDEN << 4)) != 0) {
            sticky |= acc & 1;
            acc >>= 1;
            ++e;
        }
        acc |= sticky;
        FP_ROUND_PACK(r, s, e, acc);
    }
    bx.u = (FP_U)r;
    return bx.f;
}
