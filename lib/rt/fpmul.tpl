/* Multiplication of two packed values, by shifts and additions. */
FP_T FP_NAME(FP_T x, FP_T y)
{
    fp_bits bx;
    fp_work a, b, acc;
    int e, eb;
    unsigned char s, sticky, i;

    bx.f = y;
    b = bx.u;
    bx.f = x;
    a = bx.u;
    s = ((a ^ b) & FP_SIGN) != 0;
    e = FP_EXP(a);
    eb = FP_EXP(b);
    if (e == 0 || eb == 0) {
        bx.u = 0;
    } else if (e == 0xFF || eb == 0xFF) {
        bx.u = FP_EXPMASK;
    } else {
        a = (a & FP_MANT) | FP_HIDDEN;
        FP_SHL3(a);
        b = (b & FP_MANT) | FP_HIDDEN;
        acc = 0;
        sticky = 0;
        i = FP_M + 1;
        for (;;) {
            if (((unsigned char)b & 1) != 0)
                acc += a;
            b >>= 1;
            if (--i == 0)
                break;
            sticky |= (unsigned char)acc & 1;
            acc >>= 1;
        }
        e = e + eb - 127;
        if ((acc & (FP_HIDDEN << 4)) != 0) {
            sticky |= (unsigned char)acc & 1;
            acc >>= 1;
            ++e;
        }
        acc |= sticky;
        FP_ROUND_PACK(bx.u, e, acc);
    }
    if (s != 0)
        bx.u |= FP_SIGN;
    return bx.f;
}
