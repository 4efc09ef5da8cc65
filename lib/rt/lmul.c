/* 32-bit multiplication (the low 32 bits of the product, whatever
   the signedness) by shifts and additions. */
unsigned long __lmul(unsigned long a, unsigned long b)
{
    unsigned long product = 0;

    while (b != 0) {
        if (b & 1)
            product += a;
        a <<= 1;
        b >>= 1;
    }
    return product;
}
