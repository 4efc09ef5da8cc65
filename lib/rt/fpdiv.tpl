/* Division of two packed values, one quotient bit per step. A zero divisor
   gives infinity. */
FP_T FP_NAME(FP_T x, FP_T y)
{
    fp_bits bx, by;
    fp_long a, b, ma, mb, q, s, t, r;
    int e, eb;
    unsigned char i;

    bx.f = x;
    by.f = y;
    a = bx.u;
    b = by.u;
    s = (a ^ b) & FP_SIGN;
    e = FP_EXP(a);
    eb = FP_EXP(b);
    if (eb == 0 || e == 0xFF) {
        r = e == 0 ? s : s | FP_EXPMASK;
    } else if (e == 0 || eb == 0xFF) {
        r = s;
    } else {
        ma = (a & FP_MANT) | FP_HIDDEN;
        mb = (b & FP_MANT) | FP_HIDDEN;
        e = e - eb + 127;
        if (ma < mb) {
            ma <<= 1;
            --e;
        }
        q = 0;
        i = FP_M + 4;
        do {
            q <<= 1;
            if (ma >= mb) {
                ma -= mb;
                q |= 1;
            }
            ma <<= 1;
        } while (--i != 0);
        if (ma != 0)
            q |= 1;
        FP_ROUND_PACK(r, s, e, q);
    }
    bx.u = (FP_U)r;
    return bx.f;
}
