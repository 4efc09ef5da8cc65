/* 16-bit shift left by a count held in a byte; 16 or more gives 0. */
unsigned int __wshl(unsigned int a, unsigned char n)
{
    if (n > 16)
        n = 16;
    while (n != 0) {
        a <<= 1;
        --n;
    }
    return a;
}
