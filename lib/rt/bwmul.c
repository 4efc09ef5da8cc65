/* 8x8 multiplication to a 16-bit product: two unsigned bytes, by shifts
   and additions (the multiplier is a byte, so at most eight rounds). */
unsigned int __bwmul(unsigned char a, unsigned char b)
{
    unsigned int product = 0, add = a;

    while (b != 0) {
        if (b & 1)
            product += add;
        add <<= 1;
        b >>= 1;
    }
    return product;
}
