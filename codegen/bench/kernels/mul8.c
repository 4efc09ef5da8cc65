/* 8x8 multiply: two bytes to a 16-bit product, shift and add. */
unsigned int product;

void mul8(unsigned char a, unsigned char b)
{
    unsigned int acc = 0, add = a;
    while (b) {
        if (b & 1)
            acc += add;
        add <<= 1;
        b >>= 1;
    }
    product = acc;
}

/* The product is read, so that its store is not dropped as never read. */
volatile unsigned int seen;

void main(void)
{
    mul8(200, 150);
    seen = product;
}
