/* The interrupt side of mmisrdense.c: short work with a long multiply and
   a float multiply in functions with parameters, one of which main calls
   too with interrupts on. */
extern volatile unsigned int hits;
extern volatile unsigned long lacc;
extern volatile float facc;

unsigned long weigh(unsigned long v, unsigned char w)
{
    return v * w + 1 + v / 1000;
}

static float damp(float v, float k)
{
    return v * k;
}

void interrupt isr(void)
{
    lacc = weigh(lacc, 3) & 0xFFFFFUL;
    facc = damp(facc, 0.5f);
    if (facc < 1.0f)
        facc = 1024.0f;
    hits++;
}
