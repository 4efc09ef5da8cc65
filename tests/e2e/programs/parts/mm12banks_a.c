/* The objects of mm12banks.c, large enough that they land in different
   banks, and a function that fills any of them through a pointer. */
unsigned char ba[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
unsigned char bb[12];
unsigned char bc[10];
unsigned char *const which[3] = {ba, bb, bc};

void fill(unsigned char *p, unsigned char n, unsigned char v)
{
    while (n--)
        *p++ = v++;
}
