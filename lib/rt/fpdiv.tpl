/* Division of two packed values, one quotient bit per step. A zero divisor
   gives infinity. */
FP_T FP_NAME(FP_T x, FP_T y)
{
    fp_bits bx;
    fp_work a, b, q;
    int e, eb;
    unsigned char s, i;

    bx.f = y;
    b = bx.u;
    bx.f = x;
    a = bx.u;
    s = ((a ^ b) & FP_SIGN) != 0;
    e = FP_EXP(a);
    eb = FP_EXP(b);
    if (eb == 0 || e == 0xFF) {
        bx.u = e == 0 ? 0 : FP_EXPMASK;
    } else if (e == 0 || eb == 0xFF) {
        bx.u = 0;
    } else {
        a = (a & FP_MANT) | FP_HIDDEN;
        b = (b & FP_MANT) | FP_HIDDEN;
        e = e - eb + 127;
        if (a < b) {
            a <<= 1;
            --e;
        }
        q = 0;
        i = FP_M + 4;
        do {
            q <<= 1;
            if (a >= b) {
                a -= b;
                q |= 1;
            }
            a <<= 1;
        } while (--i != 0);
        if (a != 0)
            q |= 1;
        FP_ROUND_PACK(bx.u, e, q);
    }
    if (s != 0)
        bx.u |= FP_SIGN;
    return bx.f;
}
