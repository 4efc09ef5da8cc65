/* 16-bit add and compare loop: a word counter stepped by a word until it
   reaches a limit, the steps summed into a word. */
unsigned int step16 = 7, limit16 = 1000, sum16;

void add16(void)
{
    unsigned int i;
    sum16 = 0;
    for (i = 0; i < limit16; i += step16)
        sum16 += i;
}

volatile unsigned int seen16;

void main(void)
{
    add16();
    seen16 = sum16;
}
