/* Signed 8-bit remainder, with the sign of the dividend. */
signed char __abmod(signed char sa, signed char sb)
{
    unsigned char a = (unsigned char)sa, b = (unsigned char)sb, q = 0, r = 0;
    unsigned char i = 8, carry, neg = 0;

    if (sa < 0) {
        a = 0 - a;
        neg = 1;
    }
    if (sb < 0) {
        b = 0 - b;
    }
    do {
        carry = (r & 0x80) != 0;
        r <<= 1;
        if (a & 0x80)
            r |= 1;
        a <<= 1;
        q <<= 1;
        if (carry || r >= b) {
            r -= b;
            q |= 1;
        }
    } while (--i != 0);
    if (neg)
        r = 0 - r;
    return (signed char)r;
}
