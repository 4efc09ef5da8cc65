/* A few functions for the emitted-code goldens: parameters in a register
   and in memory, autos, a pointer parameter with two targets, a call, a
   loop, a switch and (where the family has interrupts) an interrupt
   function. */
#ifndef NO_INTERRUPT
volatile unsigned char INTCON @ 0x0B;
#endif

unsigned char ticks;
unsigned char table[3];
unsigned int total;

unsigned int scale(unsigned char n, unsigned int k)
{
    unsigned int acc = 0;
    unsigned char i;
    for (i = 0; i < n; i++)
        acc += k;
    return acc;
}

unsigned char pick(unsigned char c)
{
    switch (c) {
    case 1: return 10;
    case 2: return 20;
    case 5: return 50;
    default: return 0;
    }
}

unsigned char first(const unsigned char *p)
{
    return *p;
}

#ifndef NO_INTERRUPT
void interrupt isr(void)
{
    ticks++;
}
#endif

int main(void)
{
    unsigned char j;
    for (j = 0; j < 4; j++)
        total += scale(pick(j), 3);
    total += first(&ticks) + first(table);
#ifndef NO_INTERRUPT
    INTCON |= 0x80;
#endif
    return 0;
}
