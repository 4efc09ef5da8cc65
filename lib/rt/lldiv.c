/* Unsigned 32-bit division, one quotient bit per step. A divisor of 0 gives
   all ones. */
unsigned long __lldiv(unsigned long a, unsigned long b)
{
    unsigned long q = 0, r = 0;
    unsigned char i = 32, carry;

    do {
        carry = (r & 0x80000000UL) != 0;
        r <<= 1;
        if (a & 0x80000000UL)
            r |= 1;
        a <<= 1;
        q <<= 1;
        if (carry || r >= b) {
            r -= b;
            q |= 1;
        }
    } while (--i != 0);
    return q;
}
