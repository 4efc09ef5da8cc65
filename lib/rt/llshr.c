/* Unsigned 32-bit shift right by a count held in a byte; 32 or more gives 0. */
unsigned long __llshr(unsigned long a, unsigned char n)
{
    if (n > 32)
        n = 32;
    while (n != 0) {
        a >>= 1;
        --n;
    }
    return a;
}
