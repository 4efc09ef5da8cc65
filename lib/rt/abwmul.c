/* 8x8 multiplication to a 16-bit product: two signed bytes. The bytes are
   multiplied as unsigned, then each negative factor takes 256 times the
   other factor off the product (a = ua - 256 when a < 0). */
int __abwmul(signed char a, signed char b)
{
    unsigned char ua = (unsigned char)a, ub = (unsigned char)b, n = ub;
    unsigned int product = 0, add = ua;

    while (n != 0) {
        if (n & 1)
            product += add;
        add <<= 1;
        n >>= 1;
    }
    if (a < 0)
        product -= (unsigned int)ub << 8;
    if (b < 0)
        product -= (unsigned int)ua << 8;
    return (int)product;
}
