/* Byte sum: eight bytes added into one byte. */
unsigned char bytes[8] = {1, 2, 3, 4, 250, 6, 7, 8};
unsigned char bsum;

void bytesum(void)
{
    unsigned char i, s = 0;
    for (i = 0; i < 8; i++)
        s += bytes[i];
    bsum = s;
}

/* The sum is read, so that its store is not dropped as never read. */
volatile unsigned char seen8;

void main(void)
{
    bytesum();
    seen8 = bsum;
}
