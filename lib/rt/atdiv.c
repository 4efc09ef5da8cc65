/* Signed 24-bit division, rounded toward zero. */
short long __atdiv(short long sa, short long sb)
{
    unsigned short long a = (unsigned short long)sa, b = (unsigned short long)sb, q = 0, r = 0;
    unsigned char i = 24, carry, neg = 0;

    if (sa < 0) {
        a = 0 - a;
        neg = 1;
    }
    if (sb < 0) {
        b = 0 - b;
        neg ^= 1;
    }
    do {
        carry = (r & 0x800000UL) != 0;
        r <<= 1;
        if (a & 0x800000UL)
            r |= 1;
        a <<= 1;
        q <<= 1;
        if (carry || r >= b) {
            r -= b;
            q |= 1;
        }
    } while (--i != 0);
    if (neg)
        q = 0 - q;
    return (short long)q;
}
