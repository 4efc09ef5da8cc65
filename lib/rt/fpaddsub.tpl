/* Addition (and, with FP_SUB, subtraction) of two packed values. */
FP_T FP_NAME(FP_T x, FP_T y)
{
    fp_bits bx, by;
    fp_long a, b, ma, mb, s, t, r;
    int ea, eb, d;

    bx.f = x;
    by.f = y;
    a = bx.u;
    b = by.u;
#ifdef FP_SUB
    b ^= FP_SIGN;
#endif
    ea = FP_EXP(a);
    eb = FP_EXP(b);
    if (ea == 0) {
        if (eb == 0)
            r = (a & b) & FP_SIGN; /* -0 only from -0 + -0 */
        else
            r = b;
    } else if (eb == 0 || ea == 0xFF) {
        r = a;
    } else if (eb == 0xFF) {
        r = b;
    } else {
        ma = (a & FP_MANT) | FP_HIDDEN;
        FP_SHL3(ma);
        mb = (b & FP_MANT) | FP_HIDDEN;
        FP_SHL3(mb);
        /* the operand of larger magnitude first */
        if (ea < eb || (ea == eb && ma < mb)) {
            t = a;
            a = b;
            b = t;
            t = ma;
            ma = mb;
            mb = t;
            d = ea;
            ea = eb;
            eb = d;
        }
        s = a & FP_SIGN;
        d = ea - eb;
        if (d > FP_M + 3) {
            mb = 1;
        } else {
            t = 0;
            while (d != 0) {
                t |= mb & 1;
                mb >>= 1;
                --d;
            }
            mb |= t;
        }
        if (((a ^ b) & FP_SIGN) == 0) {
            ma += mb;
            if ((ma & (FP_HIDDEN << 4)) != 0) {
                t = ma & 1;
                ma >>= 1;
                ma |= t;
                ++ea;
            }
        } else {
            ma -= mb;
            if (ma == 0)
                s = 0;
            else
                while ((ma & (FP_HIDDEN << 3)) == 0) {
                    ma <<= 1;
                    --ea;
                }
        }
        if (ma == 0)
            r = 0;
        else
            FP_ROUND_PACK(r, s, ea, ma);
    }
    bx.u = (FP_U)r;
    return bx.f;
}
