/* Byte copy: n bytes from one array to another. */
unsigned char src[16], dst[16];

void copy(unsigned char n)
{
    unsigned char i;
    for (i = 0; i < n; i++)
        dst[i] = src[i];
}

void main(void) { copy(16); }
