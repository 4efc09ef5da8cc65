/* Unsigned 16-bit shift right by a count held in a byte; 16 or more gives 0. */
unsigned int __lwshr(unsigned int a, unsigned char n)
{
    if (n > 16)
        n = 16;
    while (n != 0) {
        a >>= 1;
        --n;
    }
    return a;
}
