/* 8-bit shift left by a count held in a byte; 8 or more gives 0. */
unsigned char __bshl(unsigned char a, unsigned char n)
{
    if (n > 8)
        n = 8;
    while (n != 0) {
        a <<= 1;
        --n;
    }
    return a;
}
