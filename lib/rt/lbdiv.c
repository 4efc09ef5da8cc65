/* Unsigned 8-bit division, one quotient bit per step. A divisor of 0 gives
   all ones. */
unsigned char __lbdiv(unsigned char a, unsigned char b)
{
    unsigned char q = 0, r = 0;
    unsigned char i = 8, carry;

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
    return q;
}
