/* 24-bit multiplication (the low 24 bits of the product, whatever
   the signedness) by shifts and additions. */
unsigned short long __tmul(unsigned short long a, unsigned short long b)
{
    unsigned short long product = 0;

    while (b != 0) {
        if (b & 1)
            product += a;
        a <<= 1;
        b >>= 1;
    }
    return product;
}
