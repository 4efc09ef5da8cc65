/* Signed 16-bit remainder, with the sign of the dividend. */
int __awmod(int sa, int sb)
{
    unsigned int a = (unsigned int)sa, b = (unsigned int)sb, q = 0, r = 0;
    unsigned char i = 16, carry, neg = 0;

    if (sa < 0) {
        a = 0 - a;
        neg = 1;
    }
    if (sb < 0) {
        b = 0 - b;
    }
    do {
        carry = (r & 0x8000U) != 0;
        r <<= 1;
        if (a & 0x8000U)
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
    return (int)r;
}
