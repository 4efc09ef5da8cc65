/* 8-bit multiplication (the low 8 bits of the product, whatever
   the signedness) by shifts and additions. */
unsigned char __bmul(unsigned char a, unsigned char b)
{
    unsigned char product = 0;

    while (b != 0) {
        if (b & 1)
            product += a;
        a <<= 1;
        b >>= 1;
    }
    return product;
}
