/* 16-bit checksum: the sum of n bytes into a word. */
unsigned char data[16];
unsigned int sum;

void checksum(unsigned char n)
{
    unsigned char i;
    sum = 0;
    for (i = 0; i < n; i++)
        sum += data[i];
}

void main(void) { checksum(16); }
