/* 8x8 multiply in C: two bytes widened and multiplied to a word. */
unsigned int prod;

void mul88(unsigned char a, unsigned char b)
{
    prod = (unsigned int)a * b;
}

/* The product is read, so that its store is not dropped as never read. */
volatile unsigned int seen88;

void main(void)
{
    mul88(200, 150);
    seen88 = prod;
}
