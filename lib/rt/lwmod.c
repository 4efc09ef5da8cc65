/* Unsigned 16-bit remainder, one quotient bit per step. A divisor of 0 gives
   the dividend. */
unsigned int __lwmod(unsigned int a, unsigned int b)
{
    unsigned int q = 0, r = 0;
    unsigned char i = 16, carry;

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
    return r;
}
