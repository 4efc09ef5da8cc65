/* 16-bit multiplication (the low 16 bits of the product, whatever
   the signedness) by shifts and additions. */
unsigned int __wmul(unsigned int a, unsigned int b)
{
    unsigned int product = 0;

    while (b != 0) {
        if (b & 1)
            product += a;
        a <<= 1;
        b >>= 1;
    }
    return product;
}
