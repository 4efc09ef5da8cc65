/* 24-bit shift left by a count held in a byte; 24 or more gives 0. */
unsigned short long __tshl(unsigned short long a, unsigned char n)
{
    if (n > 24)
        n = 24;
    while (n != 0) {
        a <<= 1;
        --n;
    }
    return a;
}
