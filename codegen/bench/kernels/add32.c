/* 32-bit add loop: a running total of n longs. */
unsigned long values[4], total;

void add32(unsigned char n)
{
    unsigned char i;
    total = 0;
    for (i = 0; i < n; i++)
        total += values[i];
}

void main(void) { add32(4); }
