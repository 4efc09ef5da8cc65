/* Addition (and, with FP_SUB, subtraction) of two packed values. */
FP_T FP_NAME(FP_T x, FP_T y)
{
    fp_bits bx;
    fp_work a, b;
    int ea, eb;
    unsigned char s, sb, d, g;

    bx.f = y;
    b = bx.u;
#ifdef FP_SUB
    b ^= FP_SIGN;
#endif
    bx.f = x;
    a = bx.u;
    ea = FP_EXP(a);
    eb = FP_EXP(b);
    if (ea == 0) {
        if (eb == 0)
            bx.u = (a & b) & FP_SIGN; /* -0 only from -0 + -0 */
        else
            bx.u = b;
    } else if (eb == 0 || ea == 0xFF) {
        bx.u = a;
    } else if (eb == 0xFF) {
        bx.u = b;
    } else {
        s = (a & FP_SIGN) != 0;
        sb = (b & FP_SIGN) != 0;
        a = (a & FP_MANT) | FP_HIDDEN;
        FP_SHL3(a);
        b = (b & FP_MANT) | FP_HIDDEN;
        FP_SHL3(b);
        /* the operand of larger magnitude first (both exponents are 1..254) */
        if (ea < eb || (ea == eb && a < b)) {
            a ^= b;
            b ^= a;
            a ^= b;
            g = s;
            s = sb;
            sb = g;
            g = (unsigned char)ea;
            ea = eb;
            eb = g;
        }
        d = (unsigned char)(ea - eb);
        if (d > FP_M + 3) {
            b = 1;
        } else {
            g = 0;
            while (d != 0) {
                g |= (unsigned char)b & 1;
                b >>= 1;
                --d;
            }
            b |= g;
        }
        if (s == sb) {
            a += b;
            if ((a & (FP_HIDDEN << 4)) != 0) {
                g = (unsigned char)a & 1;
                a >>= 1;
                a |= g;
                ++ea;
            }
        } else {
            a -= b;
            if (a == 0)
                s = 0;
            else
                while ((a & (FP_HIDDEN << 3)) == 0) {
                    a <<= 1;
                    --ea;
                }
        }
        if (a == 0)
            bx.u = 0;
        else
            FP_ROUND_PACK(bx.u, ea, a);
        if (s != 0)
            bx.u |= FP_SIGN;
    }
    return bx.f;
}
