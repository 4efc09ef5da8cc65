/* Unsigned 24-bit remainder, one quotient bit per step. A divisor of 0 gives
   the dividend. */
unsigned short long __ltmod(unsigned short long a, unsigned short long b)
{
    unsigned short long q = 0, r = 0;
    unsigned char i = 24, carry;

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
    return r;
}
