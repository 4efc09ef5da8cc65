/* The interrupt side of mmisr.c: the interrupt function, a helper of its
   own and one that main calls too, in a module apart from main. */
extern volatile unsigned char ticks;
extern volatile unsigned int total;

static unsigned char scale(unsigned char x)
{
    return x * 3;
}

unsigned int mix(unsigned int a, unsigned char b)
{
    return a + b;
}

void interrupt isr(void)
{
    ticks++;
    total = mix(total, scale(ticks));
}
